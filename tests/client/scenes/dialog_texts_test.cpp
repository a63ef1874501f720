/*
 * Measures and photographs the title, lobby and channel dialogs on an offscreen engine. The
 * templates are built anew on each AllDialogs call, so a test sets the language first and asks for
 * them afterwards. One test checks that captions, control texts and the messages put in later have
 * room; the other creates each dialog on the host, lets it run for a few frames and saves a
 * picture per language. The suite attaches the dialog host once for both tests, and TearDown puts
 * Japanese back so that the language of one test does not reach the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "client/scenes/channel_dialogs.h"
#include "client/scenes/lobby_dialog.h"
#include "client/scenes/title_dialog.h"
#include "common/text/encoding.h"
#include "common/text/text_table.h"
#include "engine/dialog/dialog_attach.h"
#include "engine/dialog/dialog_fit.h"
#include "engine/dialog/dialog_host.h"
#include "tests/engine/core/offscreen_fixture.h"
#include "tests/engine/dialog/dialog_driver.h"

namespace skarn::test {
namespace {

namespace dialog = engine::dialog;
namespace fs = std::filesystem;
using text::Language;

struct NamedDialog {
    const char* name;
    dialog::DialogTemplate layout;
};

// Every dialog of the title and the lobby, built in the current language.
std::vector<NamedDialog> AllDialogs() {
    // The title must stay first, with its connect button as its first control: the fit test below
    // picks that button by position.
    return {{"title", client::title_dialog::Template()},
            {"lobby", client::lobby_dialog::Template()},
            {"create_channel", client::channel_dialogs::CreationTemplate()},
            {"enter_channel", client::channel_dialogs::EntryTemplate()}};
}

const char* LanguageName(Language language) {
    return language == Language::kEnglish ? "english" : "japanese";
}

// The dialogs on the real host with their pictures, in both languages.
class DialogTextsTest : public OffscreenEngineTest {
protected:
    static void SetUpTestSuite() {
        OffscreenEngineTest::SetUpTestSuite();
        std::error_code ignored;
        // Makes the pictures reachable as "img" under the working directory. The error code
        // overload does not throw when the link is already there from an earlier run.
        fs::create_directory_symlink(fs::path(SKARN_BIN_DIR) / "img", fs::current_path() / "img", ignored);
        shots_ = fs::path(SKARN_BUILD_DIR) / "screenshots" / "dialogs";
        fs::create_directories(shots_);
        if (started_) {
            dialog::AttachDialogHost();
        }
    }
    static void TearDownTestSuite() {
        dialog::DetachDialogHost();
        OffscreenEngineTest::TearDownTestSuite();
    }
    void SetUp() override {
        OffscreenEngineTest::SetUp();
        CGraphics::EndScene();
    }
    void TearDown() override { text::SetLanguage(Language::kJapanese); }

    static inline fs::path shots_;
};

TEST_F(DialogTextsTest, EveryEnglishTextFitsItsControlAtTheDialogFont) {
    text::SetLanguage(Language::kEnglish);
    // The font's glyphs are measured once the first frame has built them.
    DialogFrames(2);
    for (const NamedDialog& named : AllDialogs()) {
        EXPECT_TRUE(dialog::CaptionFitsDialog(named.layout)) << named.name;
        for (const dialog::ControlTemplate& control : named.layout.controls) {
            EXPECT_TRUE(dialog::TextFitsControl(control, control.text))
                << named.name << " control " << control.id << ": " << control.text;
        }
    }
    // Copied by value, because the vector that AllDialogs returns is gone at the end of this
    // statement. The overlong text proves that the fit check can fail at all.
    const dialog::ControlTemplate connect = AllDialogs()[0].layout.controls[0];
    ASSERT_EQ(connect.kind, dialog::ControlKind::kButton);
    EXPECT_FALSE(dialog::TextFitsControl(connect, "Connect to this server now")) << "a text that is too long";
    // Texts the scenes put in later: the lobby's delete button and head count, the forms' messages.
    const dialog::DialogTemplate lobby = client::lobby_dialog::Template();
    const dialog::DialogTemplate creation = client::channel_dialogs::CreationTemplate();
    // Returns a copy of the control. An unknown id fails the test but still yields an empty
    // template, so the remaining checks run.
    const auto control = [](const dialog::DialogTemplate& layout, int id) {
        for (const dialog::ControlTemplate& c : layout.controls) {
            if (c.id == id) {
                return c;
            }
        }
        ADD_FAILURE() << "no control " << id;
        return dialog::ControlTemplate{};
    };
    // The template holds the button's text for a free channel; the lobby swaps in the delete text
    // once the channel is taken, so that text needs its own check.
    EXPECT_TRUE(
        dialog::TextFitsControl(control(lobby, client::lobby_dialog::CreateButton(0)), text::kDelete));
    char count[64];
    // Three digits stand for a wide head count.
    std::snprintf(count, sizeof count, text::kLobbyCountFormat.c_str(), 999);
    EXPECT_TRUE(dialog::TextFitsControl(control(lobby, client::lobby_dialog::kHeadCount), count));
    const text::TextLiteral* messages[] = {&text::kNameChannel,     &text::kChannelNameTooLong,
                                           &text::kTeamNameTooLong, &text::kPasswordTooLong,
                                           &text::kAtLeastTwoTeams, &text::kMaxEnOutOfRange,
                                           &text::kAmmoOutOfRange,  &text::kChooseTwoWeapons};
    // The counterpart to the loop below: a text of too many lines must be refused, or the passing
    // messages would prove nothing.
    EXPECT_FALSE(dialog::TextFitsControl(control(creation, client::channel_dialogs::kMessageArea),
                                         "A message far too long for this small area: it takes four lines."));
    for (const text::TextLiteral* message : messages) {
        EXPECT_TRUE(
            dialog::TextFitsControl(control(creation, client::channel_dialogs::kMessageArea), *message))
            << message->Utf8(Language::kEnglish);
    }
}

// Writes screenshots/dialogs/<dialog>_<language>.png for looking at.
TEST_F(DialogTextsTest, EveryDialogIsShownInBothLanguages) {
    setenv("SKARN_SCREENSHOT_DIR", shots_.c_str(), 1);
    for (const Language language : {Language::kJapanese, Language::kEnglish}) {
        text::SetLanguage(language);
        for (const NamedDialog& named : AllDialogs()) {
            const std::string name = std::string(named.name) + "_" + LanguageName(language);
            const fs::path file = shots_ / (name + ".png");
            // A picture left by an earlier run would satisfy the exists check below, so it goes
            // first.
            fs::remove(file);
            const dialog::Handle shown = dialog::DialogHost().Create(
                named.layout, dialog::kNoDialog,
                [](dialog::Handle, uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; }, 0);
            DialogFrames(3);
            // Puts a message into the form so that the picture shows it. The name is a plain char
            // pointer, and without the std::string the comparison would be of addresses.
            if (std::string(named.name) == "create_channel") {
                dialog::DialogHost().SetText(shown, client::channel_dialogs::kMessageArea,
                                             text::kChannelNameTooLong.Cp932());
                DialogFrames(2);
            }
            // This is just a request, served by a later frame. The dialog therefore stays open for
            // one more frame and is destroyed after it.
            CGraphics::RequestScreenshot(name);
            DialogFrame();
            dialog::DialogHost().Destroy(shown);
            DialogFrame();
            EXPECT_TRUE(fs::exists(file)) << file;
        }
    }
    // The environment belongs to the whole process, so the setting is taken back for the tests
    // that follow.
    unsetenv("SKARN_SCREENSHOT_DIR");
}

}  // namespace
}  // namespace skarn::test
