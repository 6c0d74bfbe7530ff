/*
 * Builds fonts from a cell height and an average character width by measuring a trial font and
 * scaling it, then keeps each result for later calls.
 */
#include "tovik/view/ViewFonts.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace tovik::view {

namespace {

const char* FamilyOf(FontFace face) {
    return face == FontFace::Arial ? "Liberation Sans" : "Liberation Serif";
}

QFont MakeCellFont(FontFace face, int height, int width, bool bold) {
    QFont f(QString::fromLatin1(FamilyOf(face)));
    f.setBold(bold);
    constexpr int kProbe = 100;
    f.setPixelSize(kProbe);
    const double cell = QFontMetricsF(f).height();
    const int target = std::max(height, 1);
    // Height grows in step with pixel size: if the 100-pixel probe has a cell of 115, a target of
    // 23 gives 100 * 23 / 115 = 20 pixels.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(kProbe * target / (cell > 0 ? cell : kProbe)))));
    if (width > 0) {
        const double avg = QFontMetricsF(f).averageCharWidth();
        // Stretch is a percentage: a wanted width of 6 against a natural 8 gives 75.
        if (avg > 0) f.setStretch(std::clamp(static_cast<int>(std::lround(width * 100.0 / avg)), 1, 4000));
    }
    return f;
}

}  // namespace

const QFont& CellFont(FontFace face, int height, int width) {
    using Key = std::tuple<int, int, int>;
    static std::map<Key, QFont> cache;
    // Sizes follow the picture sizes of the windows, so only a handful
    // exist at once; the bound only guards against a stream of odd sizes.
    constexpr size_t kMaxFonts = 256;
    const Key key{static_cast<int>(face), height, width};
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    // Clearing ends every reference returned earlier, so callers must not keep one across calls.
    if (cache.size() >= kMaxFonts) cache.clear();
    return cache.emplace(key, MakeCellFont(face, height, width, false)).first->second;
}

const QFont& ContextDefaultFont() {
    static const QFont font = MakeCellFont(FontFace::Arial, 16, 0, true);
    return font;
}

}  // namespace tovik::view
