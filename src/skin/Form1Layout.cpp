// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's components, created in stacking order with their design places, sizes,
// visibility, pictures and settings, and their events wired to the handlers.
#include "app/Form1.h"
#include "skin/FileListLayout.h"
#include "skin/PageThumbLayout.h"
#include "skin/SkinPictures.h"

namespace qw {

namespace {

// Builds the main window's components in the constructor and connects them to TForm1's handlers.
// CreateComponents fills the member pointers through small factories, and WireEvents then
// dereferences those pointers, so it has to run second. Order matters inside CreateComponents too,
// because some images take their picture from one loaded earlier. Playback handlers later show,
// hide and move some of these components, so the places and visibility given here are starting
// states.
constexpr SkinBlend kOpaque = SkinBlend::Opaque;
constexpr SkinBlend kKeyed = SkinBlend::KeyColour;

TImage* MakeImage(TWinControl* parent, int left, int top, int width, int height, bool visible,
                  bool autoSize) {
    auto* image = parent->Create<TImage>();
    image->SetBounds(left, top, width, height);
    image->SetVisible(visible);
    image->InitAutoSize(autoSize);
    return image;
}

// Loads the picture last, so the image already has its bounds, visibility and auto-size setting
// when LoadSkinPicture receives it.
TImage* MakeImage(TWinControl* parent, int left, int top, int width, int height, bool visible,
                  bool autoSize, const char* picture, SkinBlend blend) {
    TImage* image = MakeImage(parent, left, top, width, height, visible, autoSize);
    LoadSkinPicture(*image, picture, blend);
    return image;
}

TLabel* MakeLabel(TWinControl* parent, int left, int top, bool visible, const char* caption) {
    auto* label = parent->Create<TLabel>();
    label->SetBounds(left, top, 31, 13);
    label->SetVisible(visible);
    label->SetTransparent(true);
    // ListLinePitch derives the file list's line distance from this height: |-11| + 2 = 13 pixels
    // for Label2. Twelve such lines take 156 pixels, equal to the thumb's travel from 190 to 346,
    // so a new font size here also changes the list's spacing.
    label->SetFont({"Tahoma", -11, RGB(194, 194, 194)});
    label->SetCaption(caption);
    return label;
}

} // namespace

TForm1::TForm1() {
    Caption = "Quartzwell 2006";
    BorderStyle = TBorderStyle::bsNone;
    SetColor(clBtnFace);
    SetBounds(255, 152, 1189, 878);
    CreateComponents();
    WireEvents();
}

void TForm1::CreateComponents() {
    Image1 = MakeImage(this, 0, 0, 1024, 768, true, true, "background.png", kOpaque);
    Image8 = MakeImage(this, 176, 176, 673, 425, false, true);
    Image9 = MakeImage(this, 219, 693, 59, 34, false, true, "exit_lit.png", kOpaque);
    // Empty until a track starts: the design caption would show when no track ever plays.
    Label3 = MakeLabel(this, 392, 698, true, "");
    // The left edge of 392 holds only until a track starts. PlayTrack then sets it to 524 minus
    // half the label's width, so a title 100 pixels wide begins at 474.
    Label3->SetAlignment(TAlignment::taCenter);
    // The player pictures join without gaps: 495 + 25 = 520, and so on to 595 + 26 = 621, where
    // Image15 begins. Changing one width or left edge means shifting its neighbours.
    Image10 = MakeImage(this, 495, 711, 25, 30, false, true, "prev_lit.png", kOpaque);
    Image11 = MakeImage(this, 520, 711, 25, 30, false, true, "play_lit.png", kOpaque);
    Image12 = MakeImage(this, 545, 711, 25, 30, false, true, "pause_lit.png", kOpaque);
    Image13 = MakeImage(this, 570, 711, 25, 30, false, true, "stop_lit.png", kOpaque);
    Image14 = MakeImage(this, 595, 711, 26, 30, false, true, "next_lit.png", kOpaque);
    Image20 = MakeImage(this, 911, 361, 38, 3, false, true, "more_marker.png", kOpaque);
    Image21 = MakeImage(this, kPageThumbLeft, kPageThumbTrackTop, 7, 12, true, true, "thumb.png",
                        kOpaque);
    Image21->SetTransparent(true);
    Image22 = MakeImage(this, 8, 776, 415, 16, false, true, "glyphs.png", kKeyed);
    Image24 = MakeImage(this, kListThumbLeft, kListThumbTop, 7, 12, true, true);
    // Image21 must have its picture by now, since the list's thumb takes it from there instead of
    // loading the file again.
    Image24->Picture().Assign(Image21->Picture());
    Image24->SetTransparent(true);
    // Its bounds matter even while it is hidden: Image1MouseDown tests presses on the background
    // against them, then sets RepeatTrack and shows the picture. Clicking the shown picture clears
    // the flag and hides it again, so both handlers keep visibility and flag in step.
    Image15 = MakeImage(this, 621, 711, 16, 30, false, true, "repeat_on.png", kOpaque);
    Label2 = MakeLabel(this, 868, 194, false, "Label2");
    Image23 = MakeImage(this, 192, 192, 50, 50, false, false);
    Image2 = MakeImage(this, 278, 160, 63, 13, false, true, "ascii_lit.png", kOpaque);
    Image3 = MakeImage(this, 341, 160, 68, 13, false, true, "music_lit.png", kOpaque);
    Image4 = MakeImage(this, 409, 160, 65, 13, false, true, "hires_lit.png", kOpaque);
    Image5 = MakeImage(this, 474, 160, 57, 13, false, true, "info_lit.png", kOpaque);
    Image25 = MakeImage(this, 5, 582, 105, 117, false, true, "about_spot_lit.png", kOpaque);
    Image7 = MakeImage(this, 171, 606, 202, 93, true, false, "decor_left.png", kKeyed);
    Image7->SetTransparent(true);
    Image17 = MakeImage(this, 673, 676, 179, 22, true, true, "decor_right.png", kKeyed);
    Image17->SetTransparent(true);

    Panel1 = Create<TPanel>();
    Panel1->SetBounds(1040, 624, 185, 113);
    Panel1->SetVisible(false);
    Panel1->SetColor(clBlack);
    Image18 = MakeImage(Panel1, 0, 0, 105, 105, true, false);
    Image18->SetCenter(true);

    Panel2 = Create<TPanel>();
    Panel2->SetBounds(171, 176, 681, 522);
    Panel2->SetColor(clBlack);
    Image19 = MakeImage(Panel2, 144, 152, 105, 105, false, false);
    // Places inside Panel2 count from the panel's corner at (171, 176). So (0, 430) lands on (171,
    // 606), exactly where Image7 stands on the form, and Image16's (502, 500) lands on Image17's
    // (673, 676). Moving the panel or either decoration requires adjusting its counterpart.
    Image6 = MakeImage(Panel2, 0, 430, 201, 92, true, true);
    Image6->Picture().Assign(Image7->Picture());
    Image6->SetTransparent(true);
    Image16 = MakeImage(Panel2, 502, 500, 179, 22, true, true);
    Image16->Picture().Assign(Image17->Picture());
    Image16->SetTransparent(true);

    Timer1.SetInterval(100);
    Timer1.SetEnabled(false);
    // The interval bounds how promptly a track's end is noticed: Timer2Timer compares the elapsed
    // time with the track length only on a tick, so the next track or repeat can start about 100
    // ms late.
    Timer2.SetInterval(100);
    Timer2.SetEnabled(true); // watches the track from the window's creation on
    Timer4.SetInterval(10);
    Timer4.SetEnabled(false);
}

// The stored functions capture the form's address, so the form must stay where it is for as long
// as they can be called. Reference parameters such as the close action, key and wheel flag are
// passed on as references, letting a handler's changes reach the caller.
void TForm1::WireEvents() {
    using namespace std::placeholders;
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyUp = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyUp(s, k, sh); };
    OnMouseWheelDown = [this](TObject* s, TShiftState sh, Point p, bool& h) {
        FormMouseWheelDown(s, sh, p, h);
    };
    OnMouseWheelUp = [this](TObject* s, TShiftState sh, Point p, bool& h) {
        FormMouseWheelUp(s, sh, p, h);
    };

    // These three adapters turn a member function pointer into an event function, one for each
    // parameter list. The inner lambda copies the handler pointer, because the adapter's own
    // parameter is gone once it returns.
    auto click = [this](void (TForm1::*handler)(TObject*)) {
        return [this, handler](TObject* s) { (this->*handler)(s); };
    };
    auto move = [this](void (TForm1::*handler)(TObject*, TShiftState, int, int)) {
        return [this, handler](TObject* s, TShiftState sh, int x, int y) {
            (this->*handler)(s, sh, x, y);
        };
    };
    auto press = [this](void (TForm1::*handler)(TObject*, TMouseButton, TShiftState, int, int)) {
        return [this, handler](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
            (this->*handler)(s, b, sh, x, y);
        };
    };

    Image1->OnMouseDown = press(&TForm1::Image1MouseDown);
    Image1->OnMouseMove = move(&TForm1::Image1MouseMove);
    Image8->OnClick = click(&TForm1::Image8Click);
    Image9->OnClick = click(&TForm1::Image9Click);
    Image10->OnClick = click(&TForm1::Image10Click);
    Image10->OnMouseMove = move(&TForm1::Image10MouseMove);
    Image11->OnClick = click(&TForm1::Image11Click);
    Image11->OnMouseMove = move(&TForm1::Image11MouseMove);
    Image12->OnClick = click(&TForm1::Image12Click);
    Image12->OnMouseMove = move(&TForm1::Image12MouseMove);
    Image13->OnClick = click(&TForm1::Image13Click);
    Image13->OnMouseMove = move(&TForm1::Image13MouseMove);
    // Timer2Timer also calls this handler directly when a track's time is up, so what it does
    // applies to automatic advance as well as to clicks.
    Image14->OnClick = click(&TForm1::Image14Click);
    Image14->OnMouseMove = move(&TForm1::Image14MouseMove);
    Image21->OnMouseDown = press(&TForm1::Image21MouseDown);
    Image21->OnMouseUp = press(&TForm1::Image21MouseUp);
    Image24->OnMouseDown = press(&TForm1::Image24MouseDown);
    Image24->OnMouseUp = press(&TForm1::Image24MouseUp);
    Image15->OnClick = click(&TForm1::Image15Click);
    Label2->OnMouseDown = press(&TForm1::Label2MouseDown);
    Image23->OnMouseDown = press(&TForm1::Image23MouseDown);
    Image7->OnMouseDown = press(&TForm1::DecorationMouseDown);
    Image17->OnMouseDown = press(&TForm1::DecorationMouseDown);
    Image2->OnClick = click(&TForm1::Image2Click);
    Image2->OnMouseMove = move(&TForm1::Image2MouseMove);
    Image3->OnClick = click(&TForm1::Image3Click);
    Image3->OnMouseMove = move(&TForm1::Image3MouseMove);
    Image4->OnClick = click(&TForm1::Image4Click);
    Image4->OnMouseMove = move(&TForm1::Image4MouseMove);
    Image5->OnClick = click(&TForm1::Image5Click);
    Image5->OnMouseMove = move(&TForm1::Image5MouseMove);
    Image25->OnClick = click(&TForm1::Image25Click);
    Panel1->OnClick = click(&TForm1::Panel1Click);
    Image18->OnClick = click(&TForm1::Image18Click);
    // Timer events carry only the sender, the same shape as a click, so the click adapter serves
    // them too.
    Timer1.OnTimer = click(&TForm1::Timer1Timer);
    Timer2.OnTimer = click(&TForm1::Timer2Timer);
    Timer4.OnTimer = click(&TForm1::Timer4Timer);
}

} // namespace qw
