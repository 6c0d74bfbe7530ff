/*
 * Compares the pictures built into the program with what the drawing code produces now, and checks
 * the rules their names and sizes follow. The names come from walking the resource tree, so a
 * picture added or dropped later is covered without a list to keep up. The tree image tests go
 * through the indexes one by one, gaps and both ends included, because an index without a picture
 * must give a null image.
 */
#include <gtest/gtest.h>

#include <QDirIterator>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "ControlsTestSupport.h"
#include "controls/Skin.h"
#include "controls/TImageBtn.h"
#include "controls/skinart/SkinArt.h"

using controls::test::Solid;

namespace {

std::set<std::string> CompiledInPictures() {
    std::set<std::string> names;
    QDirIterator it(QStringLiteral(":/skin"), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString path = it.next();
        // What is left is the name SkinImage takes: ":/skin/main/split_16.png" loses its 7 leading
        // characters and the 4 of ".png" and becomes "main/split_16".
        path.remove(0, int(QStringLiteral(":/skin/").size()));
        path.chop(4);
        names.insert(path.toStdString());
    }
    return names;
}

// Equal up to the last bit of rounding, which the raster engine's blending may
// do differently on another processor; a changed drawing differs by far more.
::testing::AssertionResult SamePicture(const QImage& a, const QImage& b) {
    // Has to come first, since the loops below read b with the width and height of a.
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes differ";
    // Both pictures are brought to one 32-bit format, so the row pointers can be read as QRgb and
    // a difference in storage alone does not count.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            // The largest difference among the four channels decides: red 100 against 102 passes,
            // against 103 it fails, even when the other channels agree.
            const int d = std::max({std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                                    std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
            if (d > 2) return ::testing::AssertionFailure() << "pixel " << col << "," << row << " differs by " << d;
        }
    }
    return ::testing::AssertionSuccess();
}

bool EndsWith(const std::string& s, const std::string& tail) {
    // The length test guards the subtraction, which would wrap round for a string shorter than its
    // tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// The pictures in the repository are the drawing code's output: a change to
// one without running scripts/make-skin.sh shows up here.
TEST(Skin, CompiledInPicturesAreExactlyWhatTheDrawingCodeDraws) {
    std::set<std::string> drawn;
    for (const controls::skinart::Picture& picture : controls::skinart::DrawSkin()) {
        SCOPED_TRACE(picture.name);
        // insert reports false for a name already in the set, so two drawings under one name are
        // caught here; the set alone would hide them.
        EXPECT_TRUE(drawn.insert(picture.name).second) << "drawn twice";
        const QImage stored = controls::SkinImage(picture.name);
        ASSERT_FALSE(stored.isNull());
        EXPECT_TRUE(SamePicture(stored, picture.image));
    }
    // The loop finds drawings without a stored picture; comparing the sets also finds stored
    // pictures that nothing draws any more.
    EXPECT_EQ(CompiledInPictures(), drawn) << "stale or missing pictures in resources/skin";
}

TEST(Skin, ButtonPicturesComeInThreesOfOneSizeAndLoadTogether) {
    const std::set<std::string> names = CompiledInPictures();
    int buttons = 0;
    for (const std::string& name : names) {
        if (!EndsWith(name, "_up")) continue;
        ++buttons;
        // Cuts the 3 characters of "_up": "main/toolbar_setup_up" gives "main/toolbar_setup", to
        // which the other two endings are added.
        const std::string base = name.substr(0, name.size() - 3);
        SCOPED_TRACE(base);
        const QImage up = controls::SkinImage(base + "_up");
        for (const char* state : {"_over", "_down"}) {
            const QImage other = controls::SkinImage(base + state);
            ASSERT_FALSE(other.isNull()) << state;
            EXPECT_EQ(other.size(), up.size()) << state;
        }
        EXPECT_FALSE(up.hasAlphaChannel()) << "button pictures are opaque";
    }
    // Without a lower bound the loop above would pass on an empty set of names.
    EXPECT_GE(buttons, 30);
    // The first loop starts from "_up" names and so misses an "_over" or "_down" picture that has
    // none; this one looks from the other side.
    for (const std::string& name : names) {
        if (EndsWith(name, "_over") || EndsWith(name, "_down")) {
            EXPECT_TRUE(names.count(name.substr(0, name.rfind('_')) + "_up")) << name;
        }
    }

    TImageBtn button;
    ASSERT_TRUE(controls::LoadButtonSkin(button, "main/toolbar_setup"));
    EXPECT_EQ(button.NormalPic(), controls::SkinImage("main/toolbar_setup_up"));
    EXPECT_EQ(button.OverPic(), controls::SkinImage("main/toolbar_setup_over"));
    EXPECT_EQ(button.DownPic(), controls::SkinImage("main/toolbar_setup_down"));
    EXPECT_FALSE(controls::SkinIcon("main/split_16").isNull());

    // A picture of the test's own goes in first, so a failed load that had already replaced or
    // cleared it would show.
    const QImage mine = Solid({8, 8}, Qt::red);
    button.SetNormalImage(mine);
    EXPECT_FALSE(controls::LoadButtonSkin(button, "main/no_such_button"));
    EXPECT_EQ(button.NormalPic(), mine) << "a missing skin leaves the button's pictures";
}

TEST(Skin, DvrTreeImagesCoverTheTreesImageIndexes) {
    // Index 2 and the indexes 13 to 19 have no picture and must give a null image and an empty
    // name.
    const std::set<int> withPicture = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 20};
    // Runs from one below the first index to the count itself, so both values just outside the
    // range are tried too.
    for (int index = -1; index <= controls::kDvrTreeImageCount; ++index) {
        SCOPED_TRACE(index);
        const QImage image = controls::DvrTreeImage(index);
        if (withPicture.count(index)) {
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), QSize(16, 16));
        } else {
            EXPECT_TRUE(image.isNull());
            EXPECT_TRUE(controls::DvrTreeImageName(index).empty());
        }
    }
    EXPECT_NE(controls::DvrTreeImage(0), controls::DvrTreeImage(7)) << "connected and stopped look different";
    EXPECT_NE(controls::DvrTreeImage(8), controls::DvrTreeImage(9)) << "shown and not shown look different";
}

TEST(Skin, BackupTreeImagesCoverFennicksImageIndexes) {
    // The gaps here are 4 and 8.
    const std::set<int> withPicture = {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 12, 13};
    std::set<std::size_t> looks;
    for (int index = -1; index <= controls::kBackupTreeImageCount; ++index) {
        SCOPED_TRACE(index);
        const QImage image = controls::BackupTreeImage(index);
        if (withPicture.count(index)) {
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), QSize(16, 16));
            // Stands for the picture by a hash of its pixel bytes. Two states that look the same
            // give one entry, and the set ends up smaller than the 12 indexes.
            looks.insert(qHashBits(image.constBits(), static_cast<std::size_t>(image.sizeInBytes())));
        } else {
            EXPECT_TRUE(image.isNull());
        }
    }
    EXPECT_EQ(looks.size(), withPicture.size()) << "every state has a look of its own";
}
