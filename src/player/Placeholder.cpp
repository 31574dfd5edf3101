// FIXME: replaced by the player implementation.
#include "app/Form1.h"
namespace qw {
// Gives PlayTrack, the player bar's click and press handlers and the Timer2 tick empty bodies, so
// calling them changes no playback state.
void TForm1::PlayTrack(int) {}
void TForm1::Image10Click(TObject*) {}
void TForm1::Image11Click(TObject*) {}
void TForm1::Image12Click(TObject*) {}
void TForm1::Image13Click(TObject*) {}
void TForm1::Image14Click(TObject*) {}
void TForm1::Image1MouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TForm1::Image15Click(TObject*) {}
void TForm1::Timer2Timer(TObject*) {}
} // namespace qw
