// FIXME: replaced by the navigation implementation.
#include "app/Form1.h"
namespace qw {
// Defines section, file list and scroll thumb members of TForm1 with empty bodies: a call returns
// at once, reads none of its arguments and changes no state, so nothing is scanned, drawn or
// scrolled here.
void TForm1::ScanMusicLibrary() {}
void TForm1::OpenSection(const std::string&, int) {}
void TForm1::Image2Click(TObject*) {}
void TForm1::Image3Click(TObject*) {}
void TForm1::Image4Click(TObject*) {}
void TForm1::Image23MouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TForm1::RefreshFileList() {}
void TForm1::HighlightSelectedLine() {}
void TForm1::Label2MouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TForm1::Image24MouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TForm1::Image24MouseUp(TObject*, TMouseButton, TShiftState, int, int) {}
void TForm1::ListTopFromThumb() {}
void TForm1::ListThumbTick() {}
} // namespace qw
