// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the page thumb Image21 stands beside the viewing area, and how far it travels. Every
// handler that places or drags it reads these.

namespace qw {

constexpr int kPageThumbLeft = 853;

// Its top while the page is at its top; its scale runs from there over kPageThumbSpan pixels
// (to 612) as the page moves to its end.
constexpr int kPageThumbAtTop = 178;
constexpr int kPageThumbSpan = 434;

// The drag track: a held thumb follows the pointer between these tops, further than its scale
// reaches. Start-up leaves the thumb at the track's top.
constexpr int kPageThumbTrackTop = 186;
constexpr int kPageThumbTrackBottom = 682;

} // namespace qw
