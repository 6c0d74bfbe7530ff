#pragma once

// The fonts of the live views. The drawing asks for fonts the way the views
// were designed: a face, a character-cell height and an average character
// width in pixels. The faces map to the metric-compatible Liberation fonts,
// and every font is built once and kept, so drawing a frame never creates
// one. GUI thread only.

#include <QFont>

namespace tovik::view {

enum class FontFace {
    Arial,          // Liberation Sans
    TimesNewRoman,  // Liberation Serif
};

// A font whose character cell (ascent plus descent) is `height` pixels and
// whose average character width is `width` pixels; 0 keeps the face's
// natural width.
const QFont& CellFont(FontFace face, int height, int width);

// The font a fresh drawing context starts with (a bold sans of 16-pixel
// cells), used for labels that take no font of their own.
const QFont& ContextDefaultFont();

}  // namespace tovik::view
