/*
 * Runs the program's life cycle: Run calls the startup function, opens the window, graphics and
 * devices, calls the main function and tears everything down again. Each Update pumps the SDL
 * queue and then paces the frame. An event passes the observers first; if none consumes it, it is
 * translated into a window message, which goes to the message handlers, then to the default action
 * and the hooks. Settings, callbacks and run state share one ApplicationState. Settings for the
 * window have to be made before it is created, for which startup is the place.
 */
#include "engine/app/application.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "common/math/cmath.h"
#include "common/text/encoding.h"
#include "common/text/text_table.h"
#include "engine/app/devices.h"
#include "engine/app/failure_report.h"
#include "engine/app/frame_pacer.h"
#include "engine/app/platform.h"
#include "engine/app/program_folder.h"
#include "engine/app/redraw_schedule.h"
#include "engine/app/virtual_keys.h"
#include "engine/app/window_scaling.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/scaled_presenter.h"
#include "engine/graphics/screenshot.h"

namespace skarn::engine {

namespace {

using skarn::engine::CallbackHandle;

constexpr const char* kDefaultTitle = "Selvik";
constexpr const char* kErrorCaption = "Error";

// Callbacks that are found by handle and may be grouped by key. Handles count up from 1 and are
// not reused when an entry goes, so a stale handle removes nothing and cannot hit a newer entry.
template <typename Callback>
class CallbackList {
public:
    CallbackHandle Add(Callback callback, uint32_t key = 0) {
        entries_.push_back({++lastHandle_, key, std::move(callback)});
        return lastHandle_;
    }
    void Remove(CallbackHandle handle) {
        std::erase_if(entries_, [handle](const Entry& entry) { return entry.handle == handle; });
    }
    // Calls the entries of the key that exist when the walk starts and still exist when their turn
    // comes, until call returns true. A callback may add or remove entries, and walks may nest (a
    // message box pumps from inside a handler); the walk itself allocates nothing once warm.
    template <typename Call>
    bool Walk(uint32_t key, Call&& call) {
        if (walks_.size() <= depth_) {
            walks_.emplace_back();
        }
        // Stays valid during nested walks: emplace_back on a deque does not move the existing
        // elements.
        std::vector<CallbackHandle>& handles = walks_[depth_];
        handles.clear();
        for (const Entry& entry : entries_) {
            if (entry.key == key) {
                handles.push_back(entry.handle);
            }
        }
        // A walk started from inside a callback sees the higher depth and fills the next list, so
        // it cannot overwrite the handles this one is still going through.
        ++depth_;
        bool ended = false;
        for (size_t i = 0; i < handles.size() && !ended; ++i) {
            // Looked up again each time, because the previous callback may have removed this entry
            // or made entries_ reallocate.
            const auto found = std::find_if(entries_.begin(), entries_.end(),
                                            [&](const Entry& entry) { return entry.handle == handles[i]; });
            if (found != entries_.end()) {
                // A copy: the callback may remove itself.
                const Callback callback = found->callback;
                ended = call(callback);
            }
        }
        --depth_;
        return ended;
    }

private:
    struct Entry {
        CallbackHandle handle;
        uint32_t key;
        Callback callback;
    };
    std::vector<Entry> entries_;
    CallbackHandle lastHandle_ = 0;
    // One list of handles per nesting level; a deque keeps outer levels in place as it grows.
    std::deque<std::vector<CallbackHandle>> walks_;
    size_t depth_ = 0;
};

// The settings outlive Shutdown and apply to the next run, while the run state is reset. The
// atomic members are the ones that Quit and PostWindowMessage use; the rest has no protection
// against use from several threads.
struct ApplicationState {
    // Settings.
    std::string title = kDefaultTitle;
    int width = 640;
    int height = 480;
    int frameRate = 60;
    bool windowed = false;
    bool cursorVisible = false;
    int devices = 0;
    bool framed = true;
    int windowScale = 1;
    int windowWidth = 0;
    int windowHeight = 0;
    bool fullscreen = false;

    std::vector<std::pair<uint32_t, MessageHook>> hooks;
    CallbackList<skarn::engine::EventObserver> observers;
    CallbackList<skarn::engine::MessageHandler> handlers;
    CallbackList<std::function<void()>> pumpCallbacks;
    CallbackList<std::function<void()>> overlays;
    skarn::engine::MessageBoxHandler messageBoxHandler;

    void* instance = nullptr;
    SDL_Window* sdlWindow = nullptr;
    SDL_GLContext glContext = nullptr;
    bool videoStarted = false;
    bool devicesOpen = false;
    // The window as callers see it. It turns null as soon as closing is accepted, while sdlWindow
    // keeps the real window until Shutdown destroys it.
    std::atomic<SDL_Window*> window{nullptr};
    std::atomic<uint32_t> messageEvent{0};
    std::atomic<bool> quitRequested{false};
    bool running = true;
    // Set when the window message kDestroy is handled; PumpMessages turns it into running = false
    // once the current event is done.
    bool quitPosted = false;
    int exitCode = 0;
    std::string windowText = kDefaultTitle;

    skarn::engine::FramePacer pacer{60};
    skarn::engine::FrameClock* clock = nullptr;
};

ApplicationState& App() {
    // Built on first use, so callbacks can be registered even while other globals are still being
    // initialized.
    static ApplicationState state;
    return state;
}

int DefaultMessageBox(unsigned style, const char* caption, const char* text) {
    const std::string captionUtf8 = skarn::text::Cp932ToUtf8ForDisplay(caption != nullptr ? caption : "");
    const std::string textUtf8 = skarn::text::Cp932ToUtf8ForDisplay(text != nullptr ? text : "");
    const unsigned buttons = style & MessageBoxStyle::kButtonMask;
    SDL_MessageBoxButtonData data[2] = {};
    int count = 1;
    // The answer given when no box can be shown: Cancel or No where the style offers one,
    // otherwise OK.
    int declined = MessageBoxAnswer::kOk;
    if (buttons == MessageBoxStyle::kOkCancel) {
        data[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, MessageBoxAnswer::kOk, "OK"};
        data[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, MessageBoxAnswer::kCancel, "Cancel"};
        count = 2;
        declined = MessageBoxAnswer::kCancel;
    } else if (buttons == MessageBoxStyle::kYesNo) {
        data[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, MessageBoxAnswer::kYes, "Yes"};
        data[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, MessageBoxAnswer::kNo, "No"};
        count = 2;
        declined = MessageBoxAnswer::kNo;
    } else {
        data[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                   MessageBoxAnswer::kOk, "OK"};
    }
    const unsigned icon = style & MessageBoxStyle::kIconMask;
    const Uint32 flags = icon == MessageBoxStyle::kIconError     ? SDL_MESSAGEBOX_ERROR
                         : icon == MessageBoxStyle::kIconWarning ? SDL_MESSAGEBOX_WARNING
                                                                 : SDL_MESSAGEBOX_INFORMATION;
    const SDL_MessageBoxData box = {
        flags, App().window.load(), captionUtf8.c_str(), textUtf8.c_str(), count, data, nullptr};
    int answer = 0;
    // SDL returns 0 on success. An answer that is still 0 means that no button was reported, and
    // it is treated like a failure.
    if (SDL_ShowMessageBox(&box, &answer) == 0 && answer != 0) {
        return answer;
    }
    // No way to ask (no display): say it on standard error and take the cautious answer.
    std::fprintf(stderr, "%s: %s\n", captionUtf8.c_str(), textUtf8.c_str());
    return declined;
}

// Keeps the CP932 text for GetWindowText and gives SDL the UTF-8 form. Before the window exists
// only the text is kept.
void SetShownTitle(const std::string& text) {
    ApplicationState& app = App();
    app.windowText = text;
    if (app.sdlWindow != nullptr) {
        SDL_SetWindowTitle(app.sdlWindow, skarn::text::Cp932ToUtf8ForDisplay(text).c_str());
    }
}

// Sends one message through the handlers, the default action and the hooks, in that order. A
// handler that returns true ends it there, so a handler for kClose can keep the window open. An
// accepted close runs the whole kDestroy message inside it, and so the kDestroy hooks run before
// the kClose hooks.
void WindowProcedure(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ApplicationState& app = App();
    if (app.handlers.Walk(message, [&](const auto& handler) { return handler(wParam, lParam); })) {
        return;
    }
    switch (message) {
        case WindowMessage::kClose:
            // A second close request finds the window already given up and ends here, so kDestroy
            // is sent once per window.
            if (app.window.load() == nullptr) {
                return;
            }
            // Cleared before kDestroy goes out, so its handlers already see no window, and a close
            // request from one of them does nothing.
            app.window.store(nullptr);
            WindowProcedure(WindowMessage::kDestroy, 0, 0);
            break;
        case WindowMessage::kDestroy:
            if (!app.cursorVisible) {
                SDL_ShowCursor(SDL_ENABLE);
            }
            app.quitPosted = true;
            app.exitCode = 0;
            break;
        default:
            break;
    }
    // Indexed: a hook may register another hook.
    for (size_t i = 0; i < app.hooks.size(); ++i) {
        if (app.hooks[i].first == message) {
            // A copy, since adding a hook can reallocate the vector and move the function that is
            // running.
            const MessageHook hook = app.hooks[i].second;
            hook(wParam, lParam);
        }
    }
}

// Turns an SDL event into a window message. Keys, the wheel, close requests and messages posted by
// PostWindowMessage are passed on; other types end here without effect.
void TranslateEvent(const SDL_Event& event) {
    ApplicationState& app = App();
    switch (event.type) {
        case SDL_QUIT:
            WindowProcedure(WindowMessage::kClose, 0, 0);
            return;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                WindowProcedure(WindowMessage::kClose, 0, 0);
            }
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const skarn::engine::KeyMessage key = skarn::engine::TranslateKeyEvent(event.key);
            if (key.message == 0) {
                return;
            }
            // The key still goes on as a normal message after the screenshot request.
            if (event.type == SDL_KEYDOWN && key.wParam == skarn::engine::VirtualKey::kF12 &&
                skarn::engine::ScreenshotDirectory() != nullptr) {
                CGraphics::RequestScreenshot("shot_" + std::to_string(SDL_GetTicks()));
            }
            WindowProcedure(key.message, key.wParam, key.lParam);
            return;
        }
        case SDL_MOUSEWHEEL: {
            int x = 0;
            int y = 0;
            SDL_GetMouseState(&x, &y);
            // SDL_GetMouseState answers in window coordinates, so the point is mapped into the
            // picture here. If the mapping gives no point, the window coordinates stay.
            if (const auto point = skarn::engine::WindowToPicture(
                    skarn::engine::PictureBoxInWindow(app.sdlWindow, app.width, app.height), app.width,
                    app.height, x, y, true)) {
                x = point->x;
                y = point->y;
            }
            // x goes into the low 16 bits and y into the high 16: x 100 and y 50 give 0x00320064.
            // The masks keep the sign bits of a negative x from spilling into y.
            const auto position = static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                                                        static_cast<uint32_t>(x & 0xFFFF));
            WindowProcedure(WindowMessage::kMouseWheel, skarn::engine::WheelMessageParameter(event.wheel),
                            position);
            return;
        }
        default:
            break;
    }
    // Unpacks what PostWindowMessage packed: the message from code, the two parameters from the
    // data pointers. The check for 0 leaves out the time when no event type is registered.
    if (app.messageEvent.load() != 0 && event.type == app.messageEvent.load()) {
        WindowProcedure(static_cast<uint32_t>(event.user.code), reinterpret_cast<uintptr_t>(event.user.data1),
                        reinterpret_cast<intptr_t>(event.user.data2));
    }
}

// An explicit size counts only if both sides are positive. Otherwise the window is the picture
// size times the scale that FittingWindowScale picks from the wanted scale and the usable area:
// 640 x 480 at scale 2 gives 1280 x 960.
void OpeningWindowSize(int& width, int& height) {
    const ApplicationState& app = App();
    if (app.windowWidth > 0 && app.windowHeight > 0) {
        width = app.windowWidth;
        height = app.windowHeight;
        return;
    }
    int usableWidth = app.width * app.windowScale;
    int usableHeight = app.height * app.windowScale;
    skarn::engine::UsableDisplayArea(usableWidth, usableHeight);
    const int scale =
        skarn::engine::FittingWindowScale(app.windowScale, app.width, app.height, usableWidth, usableHeight);
    width = app.width * scale;
    height = app.height * scale;
}

// On standard error as well: without a window the box may have nowhere to show.
void ReportStartFailure(const skarn::text::TextLiteral& format) {
    const std::string text = skarn::engine::FailureText(format);
    skarn::engine::WarnFailure(format);
    // The text is passed as an argument and not as the format, since a percent sign in the
    // system's explanation would otherwise be read as a conversion.
    CApplication::ShowMessage(MessageBoxStyle::kIconError, kErrorCaption, "%s", text.c_str());
}

// Expects the window to exist. On failure nothing is undone here: Run calls Shutdown in either
// case, and that releases whatever was created.
bool CreateGraphicsDevice() {
    ApplicationState& app = App();
    app.glContext = SDL_GL_CreateContext(app.sdlWindow);
    if (app.glContext == nullptr) {
        ReportStartFailure(skarn::text::kOpenGlContextFailed);
        return false;
    }
    SDL_GL_MakeCurrent(app.sdlWindow, app.glContext);
    // Presenting does not wait for the vertical retrace.
    SDL_GL_SetSwapInterval(0);
    return CGraphics::CreateDevice(app.width, app.height);
}

}  // namespace

// Observers get the SDL event before it is translated. Returning true consumes it, so that no
// window message comes of it.
CallbackHandle AddEventObserver(EventObserver observer) {
    return App().observers.Add(std::move(observer));
}
void RemoveEventObserver(CallbackHandle handle) {
    App().observers.Remove(handle);
}
// Handlers are called only for their own message, in the order they were added, until one returns
// true.
CallbackHandle AddMessageHandler(uint32_t message, MessageHandler handler) {
    return App().handlers.Add(std::move(handler), message);
}
void RemoveMessageHandler(CallbackHandle handle) {
    App().handlers.Remove(handle);
}
// Pump callbacks run once at the end of each PumpMessages, whether or not there were events.
CallbackHandle AddPumpCallback(std::function<void()> callback) {
    return App().pumpCallbacks.Add(std::move(callback));
}
void RemovePumpCallback(CallbackHandle handle) {
    App().pumpCallbacks.Remove(handle);
}
CallbackHandle AddOverlay(std::function<void()> draw) {
    return App().overlays.Add(std::move(draw));
}
void RemoveOverlay(CallbackHandle handle) {
    App().overlays.Remove(handle);
}

void DrawOverlays() {
    // Returning false keeps the walk going, so one overlay cannot hide the later ones; they are
    // drawn in the order they were added.
    App().overlays.Walk(0, [](const auto& draw) {
        draw();
        return false;
    });
}

// Queues a message that a later PumpMessages handles. It is refused before the video system has
// started and after Shutdown, when no event type is registered.
bool PostWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const uint32_t type = App().messageEvent.load();
    if (type == 0) {
        return false;
    }
    SDL_Event event{};
    event.type = type;
    event.user.code = static_cast<Sint32>(message);
    event.user.data1 = reinterpret_cast<void*>(wParam);
    event.user.data2 = reinterpret_cast<void*>(lParam);
    // SDL gives 1 when the event was queued, 0 when a filter dropped it and a negative number on
    // error.
    return SDL_PushEvent(&event) > 0;
}

bool PumpMessages() {
    ApplicationState& app = App();
    SDL_Event event;
    // Polling stops as soon as running turns false, and later events stay in the queue. A pump
    // nested inside a handler shares the flag, so a close handled there ends the outer loop too.
    while (app.running && app.videoStarted && SDL_PollEvent(&event) != 0) {
        // Input, window exposure and resizing all may change what is shown.
        Redraws().Request();
        // The toggle is used up here; neither observers nor handlers see that event.
        if (IsFullscreenToggle(event)) {
            ToggleFullscreen(app.sdlWindow);
            continue;
        }
        if (!MapMouseEventToPicture(event, app.sdlWindow, app.width, app.height)) {
            continue;
        }
        bool consumed = false;
        app.observers.Walk(0, [&](const auto& observer) {
            // The observer stands on the left so that it is called even when an earlier one has
            // consumed the event; the other way round, the short circuit would skip it.
            consumed = observer(event) || consumed;
            return false;
        });
        if (!consumed) {
            TranslateEvent(event);
        }
        // SDL allocates this text and leaves freeing it to the receiver. It is gone after this
        // point, so an observer that wants to keep it must copy it.
        if (event.type == SDL_TEXTEDITING_EXT) {
            SDL_free(event.editExt.text);
        }
        if (app.quitPosted) {
            app.running = false;
        }
    }
    // Runs even when the loop has just ended the program, so callbacks must cope with a window
    // that is already closed.
    app.pumpCallbacks.Walk(0, [](const auto& callback) {
        callback();
        return false;
    });
    return app.running;
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
    App().messageBoxHandler = std::move(handler);
}
SDL_Window* GetSdlWindow() {
    return App().sdlWindow;
}
SDL_GLContext GetGlContext() {
    return App().glContext;
}
// The clock is not owned and must outlive its use; null brings back the system clock.
void SetFrameClock(FrameClock* clock) {
    App().clock = clock;
}
FrameClock& GetFrameClock() {
    return App().clock != nullptr ? *App().clock : SystemFrameClock();
}

void CApplication::SetTitle(const char* title) {
    std::string text = title != nullptr ? title : "";
    if (text.size() > kMaxTitleBytes) {
        text.resize(kMaxTitleBytes);
    }
    App().title = text;
    SetShownTitle(text);
}

// Stores the picture size only. The window and the graphics device take it when they are created,
// but mouse positions are mapped with the current values, so a change during a run would make the
// two disagree.
void CApplication::SetScreenSize(int width, int height) {
    App().width = width;
    App().height = height;
}

void CApplication::SetFrameRate(int framesPerSecond) {
    App().frameRate = framesPerSecond;
    App().pacer.SetFrameRate(framesPerSecond);
}

// Only stored, like the cursor, scale, size and fullscreen settings below; CreateWindowAndDevices
// applies them, so a change after it does not alter the open window.
void CApplication::SetWindowed(bool windowed) {
    App().windowed = windowed;
}
void CApplication::SetCursorVisible(bool visible) {
    App().cursorVisible = visible;
}
void CApplication::SetWindowScale(int scale) {
    App().windowScale = std::max(scale, 1);
}
void CApplication::SetWindowSize(int width, int height) {
    App().windowWidth = std::max(width, 0);
    App().windowHeight = std::max(height, 0);
}
void CApplication::SetFullscreen(bool fullscreen) {
    App().fullscreen = fullscreen;
}
// Negative lets the smoothing be chosen automatically, 0 takes the nearest pixel, and a positive
// value filters linearly.
void CApplication::SetSmoothScaling(int smooth) {
    using skarn::engine::PictureSmoothing;
    skarn::engine::SetPictureSmoothing(smooth < 0    ? PictureSmoothing::kAutomatic
                                       : smooth == 0 ? PictureSmoothing::kNearest
                                                     : PictureSmoothing::kLinear);
}
void CApplication::SetDevices(int deviceFlags) {
    // Graphics is always included, whatever the caller asks for.
    App().devices = deviceFlags | DeviceFlags::kGraphics;
}

// Returns 1 when the hook was added, and 0 when it is empty or the list is full. Hooks have no
// handle: they stay until Shutdown clears them all.
int CApplication::AddMessageHook(uint32_t message, MessageHook hook) {
    ApplicationState& app = App();
    if (static_cast<int>(app.hooks.size()) >= kMaxMessageHooks || !hook) {
        return 0;
    }
    app.hooks.emplace_back(message, std::move(hook));
    return 1;
}

const char* CApplication::GetTitle() {
    return App().title.c_str();
}
void* CApplication::GetWindow() {
    return App().window.load();
}
void* CApplication::GetInstance() {
    return App().instance;
}

void CApplication::GetScreenSize(int* width, int* height) {
    if (width != nullptr) {
        *width = App().width;
    }
    if (height != nullptr) {
        *height = App().height;
    }
}

const char* CApplication::GetWindowText() {
    return App().windowText.c_str();
}

// Without a window only the flag is set, and Run checks it after startup and then opens nothing.
// With a window, a close message is posted as well, so closing happens in the pump and not inside
// this call.
int CApplication::Quit() {
    ApplicationState& app = App();
    app.quitRequested.store(true);
    if (app.window.load() == nullptr) {
        return 0;
    }
    return skarn::engine::PostWindowMessage(WindowMessage::kClose, 0, 0) ? 1 : 0;
}

bool CApplication::IsQuitRequested() {
    return App().quitRequested.load();
}

int CApplication::ShowMessage(unsigned style, const char* caption, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int answer = ShowMessageV(style, caption, format, arguments);
    va_end(arguments);
    return answer;
}

int CApplication::ShowMessageV(unsigned style, const char* caption, const char* format, va_list arguments) {
    // One buffer per call: two threads may show messages at once.
    char text[kMessageBufferBytes];
    // Longer text is cut to the buffer and still zero-terminated.
    std::vsnprintf(text, sizeof text, format != nullptr ? format : "", arguments);
    // A copy, so the handler stays alive if it is replaced while its box is open.
    const skarn::engine::MessageBoxHandler handler = App().messageBoxHandler;
    return handler ? handler(style, caption, text) : DefaultMessageBox(style, caption, text);
}

// Makes relative paths start at the program's folder. If that fails, it is reported and the
// program goes on in the old directory.
void CApplication::SetDirectoryToProgram() {
    const std::string folder = skarn::engine::ProgramFolderOf(skarn::engine::ProgramPath());
    if (!folder.empty() && chdir(folder.c_str()) != 0) {
        std::perror("chdir");
    }
}

// Startup runs after the directory change and before any window exists. Shutdown runs on every
// return, also when creation stopped halfway and main was skipped.
int CApplication::Run(void* instance, const std::function<void()>& startup,
                      const std::function<void()>& main) {
    App().instance = instance;
    SetDirectoryToProgram();
    if (startup) {
        startup();
    }
    if (App().quitRequested.load()) {
        Shutdown();
        return 0;
    }
    if (CreateWindowAndDevices() && main) {
        main();
    }
    const int exitCode = App().exitCode;
    Shutdown();
    return exitCode;
}

bool CApplication::Update() {
    const bool running = skarn::engine::PumpMessages();
    ApplicationState& app = App();
    if (const std::optional<float> fps = app.pacer.Pace(skarn::engine::GetFrameClock())) {
        // The 32 extra bytes hold the suffix, such as "  FPS:60.000" with 12 characters, and the
        // terminator; snprintf cuts anything longer.
        char text[kMaxTitleBytes + 32];
        std::snprintf(text, sizeof text, "%s  FPS:%3.3f", app.title.c_str(), static_cast<double>(*fps));
        // Only the shown title changes. app.title stays as set, so the next rate replaces the
        // suffix instead of adding another.
        SetShownTitle(text);
    }
    return running;
}

// Builds up in steps and returns false at the first failure, leaving the finished steps for
// Shutdown, which tests each one separately.
bool CApplication::CreateWindowAndDevices() {
    ApplicationState& app = App();
    app.running = true;
    app.quitPosted = false;
    app.exitCode = 0;
    app.pacer.Restart();
    // Long compositions arrive whole instead of cut into pieces.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        ReportStartFailure(skarn::text::kVideoStartFailed);
        return false;
    }
    app.videoStarted = true;
    // From here on PostWindowMessage accepts messages.
    app.messageEvent.store(SDL_RegisterEvents(1));

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    // A border, and with it resizing, needs both windowed and framed.
    if (!app.windowed || !app.framed) {
        flags |= SDL_WINDOW_BORDERLESS;
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    if (app.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    const int position = app.windowed ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : 0;
    int width = 0;
    int height = 0;
    OpeningWindowSize(width, height);
    app.sdlWindow = SDL_CreateWindow(skarn::text::Cp932ToUtf8ForDisplay(app.title).c_str(), position,
                                     position, width, height, flags);
    if (app.sdlWindow == nullptr) {
        ReportStartFailure(skarn::text::kWindowCreationFailed);
        return false;
    }
    app.window.store(app.sdlWindow);
    app.windowText = app.title;
    if (!app.cursorVisible) {
        SDL_ShowCursor(SDL_DISABLE);
    }
    // Sent once the window exists but before the OpenGL context does, so handlers and hooks for
    // kCreate cannot draw yet.
    WindowProcedure(WindowMessage::kCreate, 0, 0);

    CMath::Init();
    if (!CreateGraphicsDevice()) {
        return false;
    }
    skarn::engine::OpenDevices(app.devices);
    app.devicesOpen = true;
    return true;
}

// Takes things down in the reverse order of their creation: devices, graphics device, context,
// window, video. The graphics device goes first of the OpenGL parts because its resources belong
// to the context. Each step checks its own state, so this also works after a partial start. Hooks
// are cleared, while observers, handlers, pump callbacks and overlays stay until their owners
// remove them.
void CApplication::Shutdown() {
    ApplicationState& app = App();
    if (app.devicesOpen) {
        skarn::engine::CloseDevices(app.devices);
        app.devicesOpen = false;
    }
    if (app.glContext != nullptr) {
        CGraphics::DestroyDevice();
        SDL_GL_DeleteContext(app.glContext);
        app.glContext = nullptr;
    }
    if (app.sdlWindow != nullptr) {
        SDL_DestroyWindow(app.sdlWindow);
        app.sdlWindow = nullptr;
    }
    app.window.store(nullptr);
    if (app.videoStarted) {
        // Cleared before the event system stops, so that PostWindowMessage refuses from then on.
        app.messageEvent.store(0);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
        app.videoStarted = false;
    }
    // A later run (tests run several in one process) starts afresh.
    app.hooks.clear();
    app.quitRequested.store(false);
    app.quitPosted = false;
    app.running = true;
    app.pacer.Restart();
    app.windowText = app.title;
}

}  // namespace skarn::engine
