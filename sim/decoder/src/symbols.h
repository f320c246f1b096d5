#pragma once

#include <string>

#include "sim/paper.h"

namespace rq::sim {

// A barcode or a 2D symbol as a printer draws it, one dot a module, before
// the module width and the height are applied; or, when the data is not a
// case of the symbology, the reason in Portuguese.
struct Symbol {
    Bitmap modules;
    std::string text;     // the human-readable text, the check digit included
    std::string problem;  // empty when it is drawn
};

// The barcode types the virtual printer draws, by their names in GS k.
enum class BarcodeType { UpcA, UpcE, Ean13, Ean8, Code39, Itf, Codabar, Code93, Code128 };

// One row of bars.
Symbol Barcode(BarcodeType type, const std::string& data);
// level: 0 L, 1 M, 2 Q, 3 H.
Symbol QrCode(const std::string& data, int level);

}  // namespace rq::sim
