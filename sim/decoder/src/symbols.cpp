#include "symbols.h"

#include <algorithm>
#include <memory>

#include <zint.h>

namespace rq::sim {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

int ZintType(BarcodeType type, std::size_t digits)
{
    switch (type) {
    case BarcodeType::UpcA:
        return digits == 12 ? BARCODE_UPCA_CHK : BARCODE_UPCA;
    case BarcodeType::UpcE:
        return digits == 8 ? BARCODE_UPCE_CHK : BARCODE_UPCE;
    case BarcodeType::Ean13:
    case BarcodeType::Ean8:
        return digits == 13 || digits == 8 ? BARCODE_EANX_CHK : BARCODE_EANX;
    case BarcodeType::Code39:
        return BARCODE_CODE39;
    case BarcodeType::Itf:
        return BARCODE_C25INTER;
    case BarcodeType::Codabar:
        return BARCODE_CODABAR;
    case BarcodeType::Code93:
        return BARCODE_CODE93;
    case BarcodeType::Code128:
        break;
    }
    return BARCODE_CODE128;
}

// The symbol drawn by the library at one pixel a module, without its text
// or a quiet zone; rows: how many of its rows to take (0: all).
Symbol Draw(int zintType, const std::string& data, int option, int rows)
{
    Symbol symbol;
    const std::unique_ptr<zint_symbol, SymbolDeleter> zint(ZBarcode_Create());
    if (!zint) {
        symbol.problem = "sem memória para o código";
        return symbol;
    }
    zint->symbology = zintType;
    zint->input_mode = DATA_MODE;
    zint->scale = 0.5F;  // one pixel a module
    zint->show_hrt = 0;
    zint->option_1 = option;
    const int result = ZBarcode_Encode_and_Buffer(zint.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                                  static_cast<int>(data.size()), 0);
    if (result >= ZINT_ERROR) {
        symbol.problem = zint->errtxt;
        return symbol;
    }
    symbol.text = reinterpret_cast<const char*>(zint->text);
    const int width = zint->bitmap_width;
    const int height = rows > 0 ? std::min(rows, zint->bitmap_height) : zint->bitmap_height;
    const auto dark = [&zint, width](int x, int y) {
        return zint->bitmap[(static_cast<std::size_t>(y) * width + x) * 3] < 128;
    };
    // The white the library leaves beside the bars, for the digits it
    // would print there, is no part of the symbol.
    int first = width;
    int last = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (dark(x, y)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    if (last < first) {
        symbol.problem = "símbolo vazio";
        return symbol;
    }
    symbol.modules = Bitmap(last - first + 1, height);
    for (int y = 0; y < height; ++y) {
        for (int x = first; x <= last; ++x) {
            if (dark(x, y))
                symbol.modules.Set(x - first, y);
        }
    }
    return symbol;
}

std::size_t Digits(const std::string& data)
{
    return data.find_first_not_of("0123456789") == std::string::npos ? data.size() : 0;
}

}  // namespace

Symbol Barcode(BarcodeType type, const std::string& data)
{
    return Draw(ZintType(type, Digits(data)), data, 0, 1);
}

Symbol QrCode(const std::string& data, int level)
{
    return Draw(BARCODE_QRCODE, data, level + 1, 0);
}

}  // namespace rq::sim
