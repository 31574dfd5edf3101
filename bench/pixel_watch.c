/* SPDX-License-Identifier: GPL-2.0-or-later */
/* Start to first picture, seen from outside: reads one pixel of the root window (waiting until
 * it is black, as the screen is before a start), starts the command (its output discarded),
 * and reads the pixel again (about every 0.2 ms) until it has changed; prints the
 * milliseconds from just before the start to the first read that saw the change, then ends
 * the command (SIGTERM, then SIGKILL) and waits for it.
 *   pixel_watch X Y TIMEOUT_S COMMAND [ARGS...]        (DISPLAY names the display) */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static unsigned long pixel(Display* d, int x, int y) {
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    unsigned long p = image ? XGetPixel(image, 0, 0) : 0;
    if (image)
        XDestroyImage(image);
    return p;
}

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: pixel_watch X Y TIMEOUT_S COMMAND [ARGS...]\n");
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "pixel_watch: cannot open the display\n");
        return 2;
    }
    const int x = atoi(argv[1]), y = atoi(argv[2]);
    const double timeout = atof(argv[3]) * 1e3;
    /* The screen is black before a start (-br); a program just ended may still be leaving it. */
    const double ready = now_ms();
    while (pixel(d, x, y) != 0 && now_ms() - ready < 5000)
        usleep(1000);
    const unsigned long before = pixel(d, x, y);
    if (before != 0) {
        fprintf(stderr, "pixel_watch: the pixel at %d,%d is not black before the start\n", x, y);
        return 1;
    }
    const double start = now_ms();
    const pid_t child = fork();
    if (child == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    double seen = -1;
    while (now_ms() - start < timeout) {
        if (pixel(d, x, y) != before) {
            seen = now_ms() - start;
            break;
        }
        int status;
        if (waitpid(child, &status, WNOHANG) == child)
            break;
        usleep(200);
    }
    /* feh may let SIGTERM go unanswered while it starts: give it a second, then SIGKILL. */
    kill(child, SIGTERM);
    for (int i = 0; i < 100 && waitpid(child, NULL, WNOHANG) == 0; ++i)
        usleep(10000);
    kill(child, SIGKILL);
    waitpid(child, NULL, 0);
    if (seen < 0) {
        fprintf(stderr, "pixel_watch: the pixel at %d,%d never changed\n", x, y);
        return 1;
    }
    printf("%.1f\n", seen);
    return 0;
}
