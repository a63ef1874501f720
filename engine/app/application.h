#pragma once

// The window, the per-frame message pump with its pacing, and the bring-up of the devices.
// Process-wide; everything runs on the main thread except Quit.

#include <cstdarg>
#include <cstdint>
#include <functional>

namespace skarn::engine {

// Which devices are brought up.
namespace DeviceFlags {
constexpr int kGraphics = 1;
constexpr int kInput = 2;
constexpr int kSound = 4;
constexpr int kMusic = 16;
}  // namespace DeviceFlags

// The window messages the game can hook, numbered as the hooks expect them.
namespace WindowMessage {
constexpr uint32_t kCreate = 0x0001;
constexpr uint32_t kDestroy = 0x0002;
constexpr uint32_t kClose = 0x0010;
constexpr uint32_t kKeyDown = 0x0100;
constexpr uint32_t kKeyUp = 0x0101;
constexpr uint32_t kSystemKeyDown = 0x0104;
constexpr uint32_t kSystemKeyUp = 0x0105;
constexpr uint32_t kMouseWheel = 0x020A;
constexpr uint32_t kUser = 0x0400;
}  // namespace WindowMessage

// Wheel travel of one notch in a wheel message.
constexpr int kWheelDelta = 120;

// Styles and answers of message boxes.
namespace MessageBoxStyle {
constexpr unsigned kOk = 0x00;
constexpr unsigned kOkCancel = 0x01;
constexpr unsigned kYesNo = 0x04;
constexpr unsigned kIconError = 0x10;
constexpr unsigned kIconQuestion = 0x20;
constexpr unsigned kIconWarning = 0x30;
constexpr unsigned kIconInformation = 0x40;
constexpr unsigned kButtonMask = 0x0F;
constexpr unsigned kIconMask = 0xF0;
}  // namespace MessageBoxStyle
namespace MessageBoxAnswer {
constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kYes = 6;
constexpr int kNo = 7;
}  // namespace MessageBoxAnswer

using MessageHook = std::function<void(uintptr_t wParam, intptr_t lParam)>;

class CApplication {
public:
    static constexpr int kMaxMessageHooks = 64;
    static constexpr int kMaxTitleBytes = 255;
    static constexpr int kMessageBufferBytes = 4096;

    static void SetTitle(const char* title);
    static void SetScreenSize(int width, int height);
    static void SetFrameRate(int framesPerSecond);
    static void SetWindowed(bool windowed);
    static void SetCursorVisible(bool visible);
    // The window opens at the screen size times the largest whole scale up to this one that fits the
    // display (1 when unset), or at the given size when one is set; the picture is scaled to fit it.
    static void SetWindowScale(int scale);
    static void SetWindowSize(int width, int height);
    // Opens in desktop full screen; Alt+Enter switches either way.
    static void SetFullscreen(bool fullscreen);
    // The filter of a scaled picture: -1 nearest at whole scales and linear otherwise, 0 nearest,
    // 1 linear.
    static void SetSmoothScaling(int smooth);
    static void SetDevices(int deviceFlags);
    // Returns 1, or 0 when the table is full (the hook is then never called).
    static int AddMessageHook(uint32_t message, MessageHook hook);

    static const char* GetTitle();
    // Null before the window exists and from the close message on.
    static void* GetWindow();
    static void* GetInstance();
    static void GetScreenSize(int* width, int* height);
    // The text the window shows in its caption (the title, then the frame rate once measured).
    static const char* GetWindowText();

    // Any thread: asks the main loop to end; returns whether the close message was posted.
    static int Quit();
    static bool IsQuitRequested();
    // Shows a modal message box; returns the answer (MessageBoxAnswer).
    static int ShowMessage(unsigned style, const char* caption, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    static int ShowMessageV(unsigned style, const char* caption, const char* format, va_list arguments);
    static void SetDirectoryToProgram();

    // Runs start-up (the setters), creates the window and devices, runs main, shuts down; returns the
    // exit code.
    static int Run(void* instance, const std::function<void()>& startup, const std::function<void()>& main);
    // Once per frame: pumps the waiting messages and paces the frame; false once the program quits.
    static bool Update();
    // Any thread: what the window shows may have changed, so the next frames must be drawn.
    static void RequestRedraw();
    // Once per frame: whether this frame must be drawn and shown (an event, a dialog change, a caret
    // blink or a request since the last frames drawn). A screen that changes only then may skip the
    // frame otherwise.
    static bool TakeRedraw();

    // The two halves of Run around the main routine, for tests that drive frames themselves.
    static bool CreateWindowAndDevices();
    static void Shutdown();
};

}  // namespace skarn::engine
