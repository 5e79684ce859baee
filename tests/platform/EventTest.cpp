/*
 * Checks Event's serialised form. A round trip keeps the typed members, numbered fields and
 * appended bytes, and serialising again gives the same data. Data with a wrong prefix, no data and
 * cut-short data all give no event. maskBit is checked at the 64-bit limit.
 */
#include "platform/cg/Event.h"

#include <gtest/gtest.h>

using namespace platform::cg;

TEST(EventTest, DataRoundTripKeepsFieldsAndAppendedBytes) {
    Event e;
    e.type = keyDown;
    e.location = {12.5, -3};
    e.flags = flagControl | flagShift;
    e.timestamp = 123456789;
    e.setIntegerField(fieldKeyboardKeycode, 0x7B);
    e.setIntegerField(fieldKeyboardAutorepeat, 1);
    e.setDoubleField(124, -0.000016);

    auto data = eventData(e);
    ASSERT_TRUE(data);
    ASSERT_GE(data->size(), 4u);
    // Serialised data starts with this fixed four-byte prefix; data with another prefix is
    // rejected.
    EXPECT_EQ((std::vector<std::uint8_t>(data->begin(), data->begin() + 4)),
              (std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0x02}));
    // Bytes after the event are kept as trailingData and written out again unchanged.
    data->insert(data->end(), {0x00, 0x44, 0x10, 0x6D});

    auto back = eventFromData(*data);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->type, keyDown);
    EXPECT_EQ(back->location.x, 12.5);
    EXPECT_EQ(back->flags, flagControl | flagShift);
    EXPECT_EQ(back->timestamp, 123456789u);
    EXPECT_EQ(back->keyCode(), 0x7B);
    EXPECT_TRUE(back->isAutorepeat());
    EXPECT_EQ(back->doubleField(124), -0.000016);
    EXPECT_EQ(back->integerField(55), 0) << "a field never set reads 0";
    EXPECT_EQ(back->trailingData, (std::vector<std::uint8_t>{0x00, 0x44, 0x10, 0x6D}));
    EXPECT_EQ(eventData(*back), data) << "appended bytes are kept when serialised again";
}

TEST(EventTest, DataThatIsNotAnEventGivesNothing) {
    auto data = *eventData(Event{});
    EXPECT_FALSE(eventFromData(std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0x03}));
    EXPECT_FALSE(eventFromData(std::vector<std::uint8_t>{}));
    // Dropping the last byte is enough to make otherwise valid data fail to parse.
    data.resize(data.size() - 1);
    EXPECT_FALSE(eventFromData(data)) << "cut short";
}

TEST(EventTest, MaskBitsStopAtSixtyFour) {
    // 70 is 64 + 4 + 2, one separate bit for each of the three types.
    EXPECT_EQ(maskBit(leftMouseDown) | maskBit(leftMouseUp) | maskBit(leftMouseDragged), 70u);
    // A type whose bit would lie at 64 or beyond gives an empty mask instead of shifting past the
    // 64-bit width.
    EXPECT_EQ(maskBit(tapDisabledByTimeout), 0u);
}
