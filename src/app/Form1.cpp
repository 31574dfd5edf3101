// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's lifecycle: start-up, the display mode, closing.
#include "app/Form1.h"

#include "app/Program.h"
#include "audio/Bass.h"
#include "state/MagazineState.h"
#include "toolkit/Application.h"
#include "toolkit/MessageDialog.h"

namespace qw {

namespace {
std::string g_programFolder;
}

const std::string& ProgramFolder() {
    return g_programFolder;
}
void SetProgramFolder(const std::string& folder) {
    g_programFolder = folder;
}
std::string InfoPagePath() {
    return ProgramFolder() + "quartzwell.png";
}

void SetDisplayMode(int width, int height, int refreshRate) {
    if (Platform* p = CurrentPlatform())
        p->ChangeDisplayMode({width, height, refreshRate});
}

void TForm1::FormCreate(TObject*) {
    MagazineState& m = Magazine;
    for (TImage* decoration : {Image6, Image7, Image16, Image17})
        decoration->SetTransparentColor(RGB(255, 0, 255));
    DoubleBuffered = true;
    m.RenderedListTop = -1;
    m.SelectedFile = NoFileSinceSection;
    m.AutoAdvance = true;
    m.Paused = false;
    m.RepeatTrack = false;
    m.PageThumbDragging = false;
    // Panel2 is composed off-screen like everything else.
    ShowPage(InfoPagePath());
    m.IsStream = false;
    ScanMusicLibrary();
    m.CurrentTrack = RandomTrack(m.MusicCount);
    if (BASS_GetVersion() != 0x00010002) {
        ShowMessage("BASS ver error");
        Halt(0);
    }
    if (!BASS_Init(1, 44100, 0, this, nullptr))
        ShowMessage("BASS Init Error");
    PlayTrack(m.CurrentTrack);
}

void TForm1::FormShow(TObject*) {
    MagazineState& m = Magazine;
    DisplayMode screen =
        CurrentPlatform() ? CurrentPlatform()->CurrentDisplayMode() : DisplayMode{};
    m.SavedScreenWidth = screen.width;
    m.SavedScreenHeight = screen.height;
    m.SavedRefreshRate = screen.refreshRate;
    SetDisplayMode(1024, 768, m.SavedRefreshRate);
    SetLeft(0);
    SetTop(0);
    SetClientHeight(768);
    SetClientWidth(1024);
}

void TForm1::FormClose(TObject*, TCloseAction&) {
    BASS_Free();
    // Closed from a start-up message, before FormShow saved a mode and switched: there is no
    // mode to put back, and asking for a 0x0 one would only trouble the display.
    if (Magazine.SavedScreenWidth <= 0 || Magazine.SavedScreenHeight <= 0)
        return;
    SetDisplayMode(Magazine.SavedScreenWidth, Magazine.SavedScreenHeight,
                   Magazine.SavedRefreshRate);
}

void TForm1::Image9Click(TObject*) {
    Close();
}

void TForm1::Timer4Timer(TObject*) {
    PageThumbTick();
    ListThumbTick();
}

} // namespace qw
