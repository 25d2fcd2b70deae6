#include "reports/barcode.h"

#include <algorithm>
#include <zint.h>

namespace kelvo {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

} // namespace

std::shared_ptr<const BarcodeSymbol> encodeBarcode(BarcodeType type, const QString& text,
                                                   QString* error) {
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        *error = QStringLiteral("čárový kód nelze vytvořit");
        return nullptr;
    }
    symbol->symbology = type == BarcodeType::Qr ? BARCODE_QRCODE : BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    // The text is printed by the template where it wants it, not under the bars;
    // the quiet zones come with the symbol so that no item can crowd them.
    symbol->show_hrt = 0;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    if (type == BarcodeType::Qr) {
        // Said to be UTF-8 in the symbol itself: without it a reader guesses
        // the character set, and guesses Czech letters wrong.
        symbol->eci = 26;
    } else if (const auto odd = std::find_if(text.begin(), text.end(),
                                             [](QChar c) { return c < u' ' || c > u'~'; });
               odd != text.end()) {
        // Code 128 reaches letters with diacritics only through a shift that
        // many scanners ignore: they would read another number, without a word.
        *error = QStringLiteral("text „%1“ nelze zakódovat do kódu Code 128, znak „%2“ v něm "
                                "čtečky nepřečtou")
                     .arg(text, QString(*odd));
        return nullptr;
    }
    const QByteArray data = text.toUtf8();
    const int encoded = ZBarcode_Encode(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    if (encoded >= ZINT_ERROR || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR ||
        !symbol->vector) {
        *error = encoded == ZINT_ERROR_INVALID_DATA || encoded == ZINT_ERROR_TOO_LONG
                     ? QStringLiteral("text „%1“ nelze zakódovat do kódu %2")
                           .arg(text, type == BarcodeType::Qr ? QStringLiteral("QR")
                                                              : QStringLiteral("Code 128"))
                     : QStringLiteral("čárový kód „%1“ nelze vytvořit (%2)")
                           .arg(text, QString::fromLatin1(symbol->errtxt));
        return nullptr;
    }
    auto result = std::make_shared<BarcodeSymbol>();
    const zint_vector& vector = *symbol->vector;
    result->twoDimensional = type == BarcodeType::Qr;
    result->width = vector.width;
    result->height = vector.height;
    for (const zint_vector_rect* r = vector.rectangles; r; r = r->next)
        result->bars.emplace_back(r->x, r->y, r->width, r->height);
    // The vector output counts in a scale of its own; bring it to modules. The
    // narrowest bar is one module: a Code 128 stop pattern and a QR timing
    // pattern always hold one.
    double module = 0;
    for (const QRectF& bar : result->bars)
        module = module > 0 ? std::min(module, bar.width()) : bar.width();
    const double unitX = module > 0 ? module : 1;
    const double unitY = result->twoDimensional ? unitX : std::max(1e-6, result->height);
    result->width /= unitX;
    result->height /= unitY;
    for (QRectF& bar : result->bars)
        bar = QRectF(bar.x() / unitX, bar.y() / unitY, bar.width() / unitX, bar.height() / unitY);
    return result;
}

QRectF symbolPlacement(const BarcodeSymbol& symbol, const QRectF& box) {
    if (!symbol.twoDimensional || symbol.width <= 0 || symbol.height <= 0)
        return box;
    const double scale = std::min(box.width() / symbol.width, box.height() / symbol.height);
    QRectF placed(0, 0, symbol.width * scale, symbol.height * scale);
    placed.moveCenter(box.center());
    return placed;
}

} // namespace kelvo
