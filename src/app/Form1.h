// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The main window: every component of the skin, and every handler of the magazine. The
// handlers are implemented beside the behaviour they belong to:
//   app/        lifecycle (FormCreate, FormShow, FormClose, Image9Click, Timer4Timer)
//   skin/       component layout, hover highlighting, the about spot
//   navigation/ playlist scan, section menu, file list
//   player/     track playback, transport, repeat, auto-advance
//   viewers/    page viewer, picture viewer, keys and wheel
#include "system/FolderLists.h"
#include "toolkit/Form.h"
#include "toolkit/Image.h"
#include "toolkit/Label.h"
#include "toolkit/Timer.h"

#include <array>
#include <span>
#include <string>

namespace qw {

class TForm1 : public TForm {
public:
    TForm1();

    // Components, in creation order (the stacking order).
    TImage* Image1;
    TImage* Image8;
    TImage* Image9;
    TLabel* Label3;
    TImage* Image10;
    TImage* Image11;
    TImage* Image12;
    TImage* Image13;
    TImage* Image14;
    TImage* Image20;
    TImage* Image21;
    TImage* Image22;
    TImage* Image24;
    TImage* Image15;
    TLabel* Label2;
    TImage* Image23;
    TImage* Image2;
    TImage* Image3;
    TImage* Image4;
    TImage* Image5;
    TImage* Image25;
    TImage* Image7;
    TImage* Image17;
    TDirectoryListBox DirectoryListBox1;
    TDirectoryListBox DirectoryListBox2;
    TFileListBox FileListBox1;
    TPanel* Panel1;
    TImage* Image18;
    TPanel* Panel2;
    TImage* Image19;
    TImage* Image6;
    TImage* Image16;
    TTimer Timer1;
    TTimer Timer2;
    TTimer Timer4;

    // app/
    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void Image9Click(TObject* sender);
    void Timer4Timer(TObject* sender);

    // skin/
    void ShowIfPointInside(TImage* image, int x, int y);
    // The hover groups: the menu words, and the player buttons.
    std::array<TImage*, 4> MenuWords() const { return {Image2, Image3, Image4, Image5}; }
    std::array<TImage*, 5> PlayerButtons() const {
        return {Image10, Image11, Image12, Image13, Image14};
    }
    // Hides every overlay of `group` but `lit`.
    void HideOthersOfGroup(const TImage* lit, std::span<TImage* const> group);
    void Image1MouseMove(TObject* sender, TShiftState shift, int x, int y);
    void Image2MouseMove(TObject* sender, TShiftState shift, int x, int y);
    void Image3MouseMove(TObject* sender, TShiftState shift, int x, int y);
    void Image4MouseMove(TObject* sender, TShiftState shift, int x, int y);
    void Image5MouseMove(TObject* sender, TShiftState shift, int x, int y);
    void Image10MouseMove(TObject* sender, TShiftState shift, int x, int y);
    void Image11MouseMove(TObject* sender, TShiftState shift, int x, int y);
    void Image12MouseMove(TObject* sender, TShiftState shift, int x, int y);
    void Image13MouseMove(TObject* sender, TShiftState shift, int x, int y);
    void Image14MouseMove(TObject* sender, TShiftState shift, int x, int y);
    void Image25Click(TObject* sender);

    // navigation/
    void ScanMusicLibrary();
    void OpenSection(const std::string& folder, int section);
    void Image2Click(TObject* sender);
    void Image3Click(TObject* sender);
    void Image4Click(TObject* sender);
    void Image23MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    // Presses on the lower-left and lower-right decorations (Image7, Image17) over the menu.
    void DecorationMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void RefreshFileList();
    void HighlightSelectedLine();
    void Label2MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void Image24MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void Image24MouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void ListTopFromThumb();
    // The list thumb's part of Timer4Timer.
    void ListThumbTick();

    // player/
    void PlayTrack(int index);
    void Image10Click(TObject* sender);
    void Image11Click(TObject* sender);
    void Image12Click(TObject* sender);
    void Image13Click(TObject* sender);
    void Image14Click(TObject* sender);
    void Image1MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void Image15Click(TObject* sender);
    void Timer2Timer(TObject* sender);
    // Track starts in a row that found nothing to play (no channel, or no length). Once a whole
    // round of the playlist has, Timer2Timer stops moving on; the reader's next Play, Previous,
    // Next or file starts a new round.
    int32_t FailedStartsInARow = 0;
    // Set while Timer2Timer moves on by itself, so that PlayTrack tells that from the reader.
    bool AdvancingByItself = false;
    // A module whose samples are still being read plays silence meanwhile: the track's watch
    // counts from its sound. Moves TrackStartTick on by the silence heard since the last look;
    // SilenceCountedMs is what it has moved it by for the current track.
    void CountFromTheSound();
    uint32_t SilenceCountedMs = 0;

    // viewers/
    void ShowPage(const std::string& path);
    void Image5Click(TObject* sender);
    void FormMouseWheelDown(TObject* sender, TShiftState shift, Point mousePos, bool& handled);
    void FormMouseWheelUp(TObject* sender, TShiftState shift, Point mousePos, bool& handled);
    void FormKeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void FormKeyUp(TObject* sender, uint16_t& key, TShiftState shift);
    void Timer1Timer(TObject* sender);
    void Image21MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void Image21MouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void PageThumbFromTop();
    void PageTopFromThumb();
    // The page thumb's part of Timer4Timer.
    void PageThumbTick();
    void ShowPicture(const std::string& path);
    // The step the next ShowPicture makes (+1 Down, -1 Up, 0 none) and the one it made before:
    // after two steps the same way the spares are read further that way, as for a held key.
    int PictureStep = 0;
    int LastPictureStep = 0;
    void Image8Click(TObject* sender);
    void Image18Click(TObject* sender);
    void Panel1Click(TObject* sender);

private:
    // The category menu's height for `count` rows of the given width (navigation/).
    int CategoryMenuHeight(int width, int count) const;
    void CreateComponents(); // skin/Form1Layout.cpp
    void WireEvents();       // skin/Form1Layout.cpp
};

// The folder the magazine's content is read from: the executable's folder, ending in "/".
// Program entry sets it; tests point it at a magazine they made.
const std::string& ProgramFolder();
void SetProgramFolder(const std::string& folder);

// The INFO page that start-up shows: "quartzwell.png" in ProgramFolder().
std::string InfoPagePath();

// Asks the display for a full-screen mode; failure is silent.
void SetDisplayMode(int width, int height, int refreshRate);

} // namespace qw
