/*
 * Maps window-server virtual key codes to Qt keys and the text they type, through one fixed table
 * searched linearly in both directions. qtKey takes the first row with the code and upper-cases
 * letter text when shift is held. keyCodeOf takes the first row with the Qt key. A code or key
 * missing from the table gives an empty QtKey or -1.
 */
#include "platform/appkit/KeyCodes.h"

#include <Qt>

#include <array>

namespace platform::appkit {

namespace {

// One table row: `text` is the character the key types, or 0 for keys that type nothing
// (navigation keys and modifiers).
struct Entry {
    std::int64_t code;
    int key;
    char text; // 0: no text
};

// Rows are not sorted by code (36 and 76 come after 47), so both lookups scan every row; Return
// and keypad Enter both type '\r'.
constexpr std::array<Entry, 56> entries{{
    {0, Qt::Key_A, 'a'},        {1, Qt::Key_S, 's'},       {2, Qt::Key_D, 'd'},
    {3, Qt::Key_F, 'f'},        {4, Qt::Key_H, 'h'},       {5, Qt::Key_G, 'g'},
    {6, Qt::Key_Z, 'z'},        {7, Qt::Key_X, 'x'},       {8, Qt::Key_C, 'c'},
    {9, Qt::Key_V, 'v'},        {11, Qt::Key_B, 'b'},      {12, Qt::Key_Q, 'q'},
    {13, Qt::Key_W, 'w'},       {14, Qt::Key_E, 'e'},      {15, Qt::Key_R, 'r'},
    {16, Qt::Key_Y, 'y'},       {17, Qt::Key_T, 't'},      {18, Qt::Key_1, '1'},
    {19, Qt::Key_2, '2'},       {20, Qt::Key_3, '3'},      {21, Qt::Key_4, '4'},
    {22, Qt::Key_6, '6'},       {23, Qt::Key_5, '5'},      {25, Qt::Key_9, '9'},
    {26, Qt::Key_7, '7'},       {28, Qt::Key_8, '8'},      {29, Qt::Key_0, '0'},
    {31, Qt::Key_O, 'o'},       {32, Qt::Key_U, 'u'},      {34, Qt::Key_I, 'i'},
    {35, Qt::Key_P, 'p'},       {37, Qt::Key_L, 'l'},      {38, Qt::Key_J, 'j'},
    {40, Qt::Key_K, 'k'},       {43, Qt::Key_Comma, ','},  {45, Qt::Key_N, 'n'},
    {46, Qt::Key_M, 'm'},       {47, Qt::Key_Period, '.'}, {36, Qt::Key_Return, '\r'},
    {48, Qt::Key_Tab, '\t'},    {49, Qt::Key_Space, ' '},  {51, Qt::Key_Backspace, '\b'},
    {53, Qt::Key_Escape, 0x1b}, {76, Qt::Key_Enter, '\r'}, {117, Qt::Key_Delete, 0},
    {115, Qt::Key_Home, 0},     {119, Qt::Key_End, 0},     {116, Qt::Key_PageUp, 0},
    {121, Qt::Key_PageDown, 0}, {123, Qt::Key_Left, 0},    {124, Qt::Key_Right, 0},
    {125, Qt::Key_Down, 0},     {126, Qt::Key_Up, 0},      {56, Qt::Key_Shift, 0},
    {59, Qt::Key_Control, 0},   {58, Qt::Key_Alt, 0},
}};

} // namespace

QtKey qtKey(std::int64_t keyCode, bool shift) {
    for (const auto& e : entries) {
        if (e.code == keyCode) {
            // A row with no text gives an empty QString rather than a NUL character.
            QString text = e.text ? QString(QChar(e.text)) : QString();
            // Only a to z change case; digits and punctuation keep their unshifted text, so code
            // 18 with shift still gives "1".
            if (shift && e.text >= 'a' && e.text <= 'z') {
                text = text.toUpper();
            }
            return {e.key, text};
        }
    }
    return {};
}

std::int64_t keyCodeOf(int key) {
    for (const auto& e : entries) {
        if (e.key == key) {
            return e.code;
        }
    }
    // -1 marks a Qt key that has no row in the table.
    return -1;
}

} // namespace platform::appkit
