// FIXME: replaced by the viewers implementation.
#include "app/Form1.h"
namespace qw {
// Empty bodies for the form's viewer handlers and helpers: a call returns at once and changes
// neither the form nor the arguments it got by reference. By the one-definition rule a program can
// link these or working bodies for the same members, not both.
void TForm1::ShowPage(const std::string&) {}
void TForm1::Image5Click(TObject*) {}
void TForm1::FormMouseWheelDown(TObject*, TShiftState, Point, bool&) {}
void TForm1::FormMouseWheelUp(TObject*, TShiftState, Point, bool&) {}
void TForm1::FormKeyDown(TObject*, uint16_t&, TShiftState) {}
void TForm1::FormKeyUp(TObject*, uint16_t&, TShiftState) {}
void TForm1::Timer1Timer(TObject*) {}
void TForm1::Image21MouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TForm1::Image21MouseUp(TObject*, TMouseButton, TShiftState, int, int) {}
void TForm1::PageThumbFromTop() {}
void TForm1::PageTopFromThumb() {}
void TForm1::PageThumbTick() {}
void TForm1::ShowPicture(const std::string&) {}
void TForm1::Image8Click(TObject*) {}
void TForm1::Image18Click(TObject*) {}
void TForm1::Panel1Click(TObject*) {}
} // namespace qw
