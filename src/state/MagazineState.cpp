#include "state/MagazineState.h"

namespace qw {

MagazineState Magazine;

} // namespace qw
