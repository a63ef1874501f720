#pragma once

// The vocabulary shared by the dialog host and the game's dialog procedures: handles, the procedure
// signature, the notifications, and the message-box styles and answers. The numbers are the classic
// window-message values, so procedures written for them read the same.

#include <cstdint>

namespace skarn::engine {

namespace dialog {

// A dialog lives from Create to Destroy; calls on a handle that no longer exists do nothing.
using Handle = uint32_t;
inline constexpr Handle kNoDialog = 0;

// A dialog procedure, or a control filter. For a dialog it receives the notifications below with the
// dialog's handle. For a filter it receives kKeyDown and kChar with lParam = the control's id.
using Procedure = intptr_t (*)(Handle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Notifications to a dialog procedure.
inline constexpr uint32_t kInitDialog = 0x0110;  // once, after the controls exist; lParam: Create's parameter
inline constexpr uint32_t kCommand = 0x0111;     // wParam: control id | notification code << 16; lParam: id
inline constexpr uint32_t kHScroll = 0x0114;     // a trackbar moved: wParam: kThumbTrack | position << 16;
                                                 // lParam: the trackbar's id
inline constexpr uint32_t kClose = 0x0010;       // the caption's close box; a 0 result sends kIdCancel
inline constexpr uint32_t kDestroy = 0x0002;     // the dialog is being destroyed; its controls still answer

// Messages to a control filter. A filter returns kPassOn to let the control handle the key or
// character as usual, anything else to swallow it.
inline constexpr uint32_t kKeyDown = 0x0100;  // wParam: virtual-key code
inline constexpr uint32_t kChar = 0x0102;     // wParam: the character, CP932 (two-byte codes lead byte high)
inline constexpr intptr_t kPassOn = 0;

// Notification codes, the high word of a kCommand's wParam.
inline constexpr uint16_t kClicked = 0;          // button, check box, radio button
inline constexpr uint16_t kSelChange = 1;        // combo box or list box selection changed by the user
inline constexpr uint16_t kEditChange = 0x0300;  // the user changed an edit's text
inline constexpr uint16_t kThumbTrack = 5;       // low word of a kHScroll's wParam

// Command ids of the standard buttons and answers of message boxes.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
// What a message box returns when the program quits before it was answered.
inline constexpr int kNoAnswer = 0;

// Message-box styles: one button set plus at most one icon.
inline constexpr uint32_t kBoxOk = 0x00;
inline constexpr uint32_t kBoxYesNo = 0x04;
inline constexpr uint32_t kBoxButtonsMask = 0x0F;
inline constexpr uint32_t kIconError = 0x10;
inline constexpr uint32_t kIconQuestion = 0x20;
inline constexpr uint32_t kIconWarning = 0x30;
inline constexpr uint32_t kIconInformation = 0x40;
inline constexpr uint32_t kIconMask = 0xF0;

// Virtual-key codes the game's filters look at.
inline constexpr int kVkReturn = 0x0D;
inline constexpr int kVkShift = 0x10;

constexpr uint16_t LowWord(uintptr_t value) {
    return static_cast<uint16_t>(value & 0xFFFF);
}
constexpr uint16_t HighWord(uintptr_t value) {
    return static_cast<uint16_t>((value >> 16) & 0xFFFF);
}
constexpr uintptr_t MakeWParam(uint16_t low, uint16_t high) {
    return low | (static_cast<uintptr_t>(high) << 16);
}

}  // namespace dialog

}  // namespace skarn::engine
