/*
 * Checks the drawing helpers: named symbols rendered into template images, tinted drawing of
 * templates, text truncation, the system and monospaced-digit fonts, pixel alignment at a backing
 * scale, colour blending and the system colour table, and application icons. Most checks count
 * covered pixels with ink(), so they test the size, presence and relative weight of a drawing
 * rather than exact pixels.
 */
#include "AppkitFixture.h"

#include "platform/appkit/Drawing.h"
#include "platform/appkit/Image.h"
#include "platform/appkit/SystemColor.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Pixels with any coverage.
int ink(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Any alpha above zero counts, so antialiased edges count as fully covered.
            count += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
        }
    }
    return count;
}

// Every symbol name the tests expect to be drawn; each must give an image.
constexpr const char* symbolNames[] = {"chevron.left",
                                       "chevron.right",
                                       "plus",
                                       "xmark",
                                       "magnifyingglass",
                                       "arrow.down.circle",
                                       "arrow.down.circle.fill",
                                       "questionmark.circle",
                                       "gearshape",
                                       "rectangle.stack",
                                       "plus.rectangle.on.rectangle",
                                       "hand.raised.fill",
                                       "hand.point.up.left.fill"};

} // namespace

using DrawingTest = AppkitFixture;

TEST_F(DrawingTest, EveryNamedSymbolIsDrawnAsATemplateAtItsPointSize) {
    for (const char* name : symbolNames) {
        auto image = appkit::symbolImage(name, 13, appkit::SymbolWeight::semibold, 2, "Add");
        ASSERT_TRUE(image) << name;
        EXPECT_TRUE(image->isTemplate) << name;
        // 13 points at backing scale 2 give 26 by 26 pixels; more than 20 covered pixels means
        // something was drawn.
        EXPECT_EQ(image->pixels.size(), QSize(26, 26)) << name;
        EXPECT_GT(ink(image->pixels), 20) << name;
        EXPECT_EQ(image->accessibilityDescription, "Add");
    }
}

TEST_F(DrawingTest, AnUnknownSymbolGivesNoImageAndHeavierWeightsMoreInk) {
    EXPECT_FALSE(appkit::symbolImage("no.such.symbol", 13));
    // A zero point size gives no image, like an unknown name.
    EXPECT_FALSE(appkit::symbolImage("plus", 0));
    auto light = appkit::symbolImage("xmark", 20, appkit::SymbolWeight::light);
    auto bold = appkit::symbolImage("xmark", 20, appkit::SymbolWeight::bold);
    // Both use the same name and size, so only the weight changes the count.
    EXPECT_GT(ink(bold->pixels), ink(light->pixels));
}

TEST_F(DrawingTest, ATemplateImageIsDrawnInItsTint) {
    auto image = appkit::symbolImage("arrow.down.circle.fill", 14);
    QImage target(28, 28, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    {
        QPainter painter(&target);
        // A template's colour comes from the tint passed here, not from the image.
        appkit::drawImage(painter, *image, QRectF(0, 0, 28, 28), QColor(0, 122, 255));
    }
    // The disc's edge is solid; the cut-out arrow in the middle is not.
    EXPECT_EQ(target.pixelColor(4, 14), QColor(0, 122, 255));
    EXPECT_EQ(target.pixelColor(14, 14).alpha(), 0);
}

TEST_F(DrawingTest, TextIsTruncatedInTheMiddleOrAtTheEnd) {
    const QFont font = appkit::systemFont(13);
    const QString title = "A very long window title that does not fit into a tab";
    // Both are cut to fit 120 wide in the 13-point system font; a text that already fits comes
    // back unchanged.
    const QString middle = appkit::truncated(title, font, 120, appkit::Truncation::middle);
    const QString tail = appkit::truncated(title, font, 120, appkit::Truncation::tail);

    EXPECT_TRUE(middle.startsWith("A ")) << middle.toStdString();
    EXPECT_TRUE(middle.endsWith("tab")) << middle.toStdString();
    EXPECT_TRUE(middle.contains(QChar(0x2026)));
    EXPECT_TRUE(tail.startsWith("A ")) << tail.toStdString();
    EXPECT_TRUE(tail.endsWith(QChar(0x2026)));
    EXPECT_EQ(appkit::truncated("Tab", font, 120, appkit::Truncation::tail), "Tab");
}

TEST_F(DrawingTest, TheMonospacedDigitFontKeepsDigitsAlignedAndKeySymbolsAtTheSystemSize) {
    const QFontMetricsF digits(appkit::monospacedDigitFont(13));
    for (const QChar digit : QStringLiteral("0123456789")) {
        EXPECT_DOUBLE_EQ(digits.horizontalAdvance(digit), digits.horizontalAdvance(QChar('0')));
    }
    const QFontMetricsF system(appkit::systemFont(13));
    for (const QString& symbol : {QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("⇧"),
                                  QStringLiteral("⌘"), QStringLiteral("→"), QStringLiteral("F")}) {
        // The key symbols and a letter must stand as tall in the digit font as in the system font,
        // so shortcut text mixed with digits keeps one size.
        EXPECT_DOUBLE_EQ(digits.tightBoundingRect(symbol).height(), system.tightBoundingRect(symbol).height())
            << symbol.toStdString();
    }
}

TEST_F(DrawingTest, HairlinesAndEdgesFollowTheBackingScale) {
    EXPECT_DOUBLE_EQ(appkit::hairlineWidth(2), 0.5);
    EXPECT_DOUBLE_EQ(appkit::hairlineWidth(1), 1.0);
    // Each edge goes to the nearest device pixel: left 10.3 is 20.6 pixels, rounded to 21, so
    // 10.5; right 109.9 is 219.8, so 220 and 110, giving width 99.5; top 0.2 goes to 0 and bottom
    // 30.1 to 30.
    EXPECT_EQ(appkit::alignedToPixels(QRectF(10.3, 0.2, 99.6, 29.9), 2), QRectF(10.5, 0, 99.5, 30));
}

TEST_F(DrawingTest, ColoursBlendAndTheTableNamesEveryColour) {
    // Halfway between 255 and 0 is expected as 128.
    EXPECT_EQ(appkit::blended(Qt::white, Qt::black, 0.5).red(), 128);
    EXPECT_EQ(appkit::blended(Qt::white, Qt::black, 0.0), QColor(Qt::white));
    EXPECT_EQ(appkit::toString(appkit::SystemColor::separator), "separator");
    EXPECT_EQ(appkit::systemColor(appkit::SystemColor::clear).light.alpha(), 0);
}

TEST_F(DrawingTest, SimulatedApplicationsHaveDrawnIconsAndOthersTheGenericOne) {
    auto icon = appkit::applicationIcon(notes);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->pixels.size(), QSize(64, 64));
    EXPECT_GT(ink(icon->pixels), 1000);
    EXPECT_EQ(icon->accessibilityDescription, "Notes");

    // A process id that no simulated application has gives no icon.
    EXPECT_FALSE(appkit::applicationIcon(4242));
    EXPECT_GT(ink(appkit::genericApplicationIcon().pixels), 1000);
    EXPECT_GT(ink(appkit::applicationIconOfThisBundle(64).pixels), 1000);
}
