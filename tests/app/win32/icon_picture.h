#pragma once

#include <string>
#include <vector>

#include <windows.h>

namespace rq::test {

// A picture as rows of the XPM's own pixel characters: each pixel is the
// character whose colour it has, ' ' where it is transparent, '?' where it
// has a colour the XPM does not list.
using Picture = std::vector<std::string>;

// The XPM the window's icon is made from (app/mainicon.xpm), read as the C
// array it is.
Picture XpmPicture();

// An icon's 32 x 32 picture in the XPM's characters.
Picture IconPicture(HICON icon);

}  // namespace rq::test
