/*
 * Draws the operator's full-screen window and runs its key loop on the calling thread. Each pass
 * handles a pending reload, redraws if the dialog's revision or the input has changed, then waits
 * briefly for one key. Keys change the selection, the focus or the edited line, or go to the
 * shared operator actions. The line is edited in wide characters and converted to Shift-JIS when
 * submitted. The locale has to be set before curses starts, because decoding, column widths and
 * key input depend on it.
 */
#include "server/console/curses_console.h"

#include <langinfo.h>
#include <ncurses.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cwchar>
#include <optional>
#include <string>

#include "common/text/encoding.h"
#include "server/admin/reload.h"
#include "server/console/operator_actions.h"
#include "server/console/quit_signal.h"
#include "server/console/server_dialog.h"

namespace skarn::server {
namespace {

// Bounds the wait for a key, so the loop gets back to quit signals, reloads and new log lines even
// when nobody types.
constexpr int kInputWaitMilliseconds = 50;
constexpr int kUserListWidth = 32;
constexpr char kHelpLine[] =
    "Enter Command  F2 Open/Close  F3 Kick  F4 Ban  Tab focus  Up/Down select  F10 quit";

// UTF-8 (the console's locale) to wide characters, cut to the given number of terminal columns.
std::wstring FitColumns(const std::string& utf8, int columns) {
    std::wstring wide;
    std::mbstate_t state{};
    int used = 0;
    for (size_t position = 0; position < utf8.size();) {
        wchar_t code = 0;
        const size_t length = std::mbrtowc(&code, utf8.data() + position, utf8.size() - position, &state);
        // mbrtowc returns 0 for a null character and (size_t)-1 or -2 for a broken or incomplete
        // sequence, both larger than what is left. One byte then becomes '?' and decoding starts
        // afresh at the next.
        if (length == 0 || length > utf8.size() - position) {
            code = L'?';
            state = {};
            position += 1;
        } else {
            position += length;
        }
        // wcwidth is -1 for unprintable characters, which count as 0 here. A kanji takes 2
        // columns, so with 1 column left it is dropped whole.
        const int width = std::max(0, wcwidth(code));
        if (used + width > columns) {
            break;
        }
        wide += code;
        used += width;
    }
    return wide;
}

void Put(int row, int column, const std::string& utf8, int columns) {
    const std::wstring wide = FitColumns(utf8, columns);
    mvaddnwstr(row, column, wide.c_str(), static_cast<int>(wide.size()));
}

class CursesConsole {
public:
    CursesConsole(ServerTables& tables, CServerDialog& dialog) : tables_(tables), dialog_(dialog) {}

    void Run() {
        initscr();
        cbreak();
        noecho();
        keypad(stdscr, TRUE);
        timeout(kInputWaitMilliseconds);
        uint64_t drawn = UINT64_MAX;
        while (!QuitSignalled() && !quit_) {
            if (TakeReloadRequest()) {
                ReloadConfiguration(tables_);
            }
            if (drawn != dialog_.Revision() || inputChanged_) {
                // Taken before drawing, so a change that arrives during Draw still differs from it
                // and causes another redraw.
                drawn = dialog_.Revision();
                inputChanged_ = false;
                Draw();
            }
            wint_t key = 0;
            // Returns ERR when the wait runs out, and KEY_CODE_YES for function keys, whose codes
            // overlap those of ordinary characters.
            const int kind = get_wch(&key);
            if (kind != ERR) {
                OnKey(kind == KEY_CODE_YES, key);
                inputChanged_ = true;
            }
        }
        endwin();
    }

private:
    void OnKey(bool function, wint_t key) {
        if (function) {
            OnFunctionKey(static_cast<int>(key));
            return;
        }
        if (key == L'\t') {
            listFocused_ = !listFocused_;
        } else if (key == L'\n' || key == L'\r') {
            if (!listFocused_) {
                SubmitLine();
            }
        } else if (key == 127 || key == 8) {
            // Terminals send Backspace as 127, as 8 or as KEY_BACKSPACE, which OnFunctionKey
            // handles.
            EraseLast();
        } else if (!listFocused_ && key >= 32) {
            Insert(static_cast<char32_t>(key));
        }
    }

    void OnFunctionKey(int key) {
        switch (key) {
            case KEY_F(2):
                ToggleOpen(tables_);
                break;
            case KEY_F(3):
                KickSelected(tables_, selected_);
                break;
            case KEY_F(4):
                BanSelected(tables_, selected_);
                break;
            case KEY_F(10):
                quit_ = true;
                break;
            case KEY_UP:
                selected_ = std::max(0, selected_.value_or(0) - 1);
                break;
            case KEY_DOWN:
                selected_ = std::min(CServerDialog::kUserListLines - 1, selected_ ? *selected_ + 1 : 0);
                break;
            case KEY_BACKSPACE:
                EraseLast();
                break;
            case KEY_ENTER:
                if (!listFocused_) {
                    SubmitLine();
                }
                break;
            default:
                break;
        }
    }

    // Refuses a character that Shift-JIS cannot hold or that makes the line too long.
    void Insert(char32_t code) {
        // Tests the whole new line, because the limit counts Shift-JIS bytes: 127 kanji take 254,
        // so one more ASCII letter fits but another kanji does not.
        std::wstring candidate = line_ + static_cast<wchar_t>(code);
        const auto cp932 = text::Utf8ToCp932(ToUtf8(candidate));
        if (!cp932 || cp932->size() > kMaxCommandLineBytes) {
            beep();
            return;
        }
        line_ = std::move(candidate);
    }

    void EraseLast() {
        if (!line_.empty()) {
            line_.pop_back();
        }
    }

    void SubmitLine() {
        const auto cp932 = text::Utf8ToCp932(ToUtf8(line_));
        if (cp932) {
            SubmitCommandLine(tables_, *cp932);
        }
        line_.clear();
    }

    static std::string ToUtf8(const std::wstring& wide) {
        std::string utf8;
        std::mbstate_t state{};
        char buffer[MB_LEN_MAX];
        for (wchar_t c : wide) {
            // wcrtomb adds no terminator here, so just the returned length is appended; a
            // character it cannot convert is left out.
            const size_t length = std::wcrtomb(buffer, c, &state);
            if (length != static_cast<size_t>(-1)) {
                utf8.append(buffer, length);
            }
        }
        return utf8;
    }

    void Draw() {
        erase();
        int rows = 0;
        int columns = 0;
        getmaxyx(stdscr, rows, columns);
        // An 80 by 24 terminal gets a 47-column log, the divider in column 47, and 20 body rows
        // between the title and the three bottom rows.
        const int logWidth = std::max(10, columns - kUserListWidth - 1);
        const int bodyRows = std::max(1, rows - 4);

        attron(A_REVERSE);
        mvhline(0, 0, ' ', columns);
        Put(0, 1, std::string(CServerDialog::kTitle) + "   [" + dialog_.OpenButtonText() + "]", columns - 2);
        attroff(A_REVERSE);

        const std::vector<std::string> log = dialog_.LogLines();
        // Shows the newest lines: 100 lines on 20 rows start at index 80.
        const size_t first = log.size() > static_cast<size_t>(bodyRows) ? log.size() - bodyRows : 0;
        for (size_t i = first; i < log.size(); ++i) {
            Put(1 + static_cast<int>(i - first), 0, text::Cp932ToUtf8ForDisplay(log[i]), logWidth);
        }

        mvvline(1, logWidth, ACS_VLINE, bodyRows);
        const std::vector<std::string> users = dialog_.UserLines();
        const int selected = selected_.value_or(0);
        const int top =
            std::clamp(selected - bodyRows / 2, 0, std::max(0, CServerDialog::kUserListLines - bodyRows));
        for (int row = 0; row < bodyRows && top + row < CServerDialog::kUserListLines; ++row) {
            const int line = top + row;
            const bool highlight = selected_ && line == *selected_;
            if (highlight) {
                attron(listFocused_ ? A_REVERSE : A_BOLD);
            }
            // Fills the row first, so a reversed highlight covers its full width and not just the
            // text.
            mvhline(1 + row, logWidth + 1, ' ', columns - logWidth - 1);
            Put(1 + row, logWidth + 2, std::to_string(line) + " " + text::Cp932ToUtf8ForDisplay(users[line]),
                columns - logWidth - 3);
            if (highlight) {
                attroff(listFocused_ ? A_REVERSE : A_BOLD);
            }
        }

        mvhline(rows - 3, 0, ACS_HLINE, columns);
        Put(rows - 2, 0,
            std::string("[") + dialog_.OpenButtonText() + "] [Kick] [Ban] [Command]  " + kHelpLine, columns);
        const std::string prompt = "> ";
        const std::string text = ToUtf8(line_);
        Put(rows - 1, 0, prompt + text, columns - 1);
        if (!listFocused_) {
            // Comes after the drawing, since each Put moves the cursor. A line too long for the
            // screen holds the cursor at the right edge.
            move(rows - 1, std::min(columns - 1, static_cast<int>(prompt.size()) + Columns(line_)));
        }
        curs_set(listFocused_ ? 0 : 1);
        refresh();
    }

    static int Columns(const std::wstring& wide) {
        int used = 0;
        for (wchar_t c : wide) {
            used += std::max(0, wcwidth(c));
        }
        return used;
    }

    ServerTables& tables_;
    CServerDialog& dialog_;
    std::wstring line_;
    // Empty until the first Up or Down; holds a line number of the user list, not the connection
    // shown there.
    std::optional<int> selected_;
    bool listFocused_ = false;
    bool inputChanged_ = true;
    bool quit_ = false;
};

}  // namespace

void RunCursesConsole(ServerTables& tables, CServerDialog& dialog) {
    // The terminal shows UTF-8 whatever the environment's locale says.
    const char* locale = std::setlocale(LC_ALL, "");
    if (locale == nullptr || std::string(nl_langinfo(CODESET)) != "UTF-8") {
        std::setlocale(LC_ALL, "C.UTF-8");
    }
    CursesConsole(tables, dialog).Run();
}

}  // namespace skarn::server
