#pragma once

#include "reports/reporttemplate.h"

#include <memory>
#include <QRectF>
#include <QString>
#include <vector>

namespace kelvo {

// A barcode encoded into its dark modules, measured in modules (the narrowest
// bar is 1 wide) with the quiet zones a reader needs already around them. A
// page keeps it shared: the same label printed a thousand times keeps one.
struct BarcodeSymbol {
    double width = 0;            // the whole symbol with its quiet zones
    double height = 0;           // a linear code: 1, its bars fill the height they are given
    bool twoDimensional = false; // modules must stay square
    std::vector<QRectF> bars;
};

// Encodes `text` (UTF-8 for the encoder): Code 128 carries Latin-1, a QR code
// any text. Null, with the encoder's refusal in Czech in *error, when it cannot.
std::shared_ptr<const BarcodeSymbol> encodeBarcode(BarcodeType type, const QString& text,
                                                   QString* error);

// Where the symbol's modules go in `box` (device units): a linear code is
// stretched over the whole box, a 2D code is scaled evenly and centred. The
// rectangle returned spans the symbol with its quiet zones.
QRectF symbolPlacement(const BarcodeSymbol& symbol, const QRectF& box);

} // namespace kelvo
