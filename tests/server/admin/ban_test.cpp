/*
 * Runs a real server and follows bans from the chat, the console or the ban file through to kicked
 * and refused connections. The clients connect from different loopback addresses, so one can be
 * banned while the others show that nobody else is hit. Slots are given in the order of login,
 * which is why the commands can name them by fixed numbers. Log lines are awaited where a console
 * command or signal must have taken effect before the next check.
 */
#include <csignal>
#include <ctime>

#include "tests/server/admin/admin_fixture.h"

namespace skarn::test {
namespace {

TEST(BanTest, BanBySlotKicksAndRefusesTheAddressAtAcceptAcrossARestart) {
    TempDir folder;
    ServerProcess::Options options = AdminServerOptions();
    // Both servers get the same folder, so the second one finds the ban.txt that the first one
    // wrote.
    options.folder = folder.Path();
    {
        // The inner scope ends the clients and then this server before the second one starts.
        ServerProcess server(options);
        // These logins take slots 0, 1 and 2 in turn, and the bans below rely on that.
        auto admin = AdministratorClient(server.Port(), "admin");
        auto victim = LoggedInClient(server.Port(), "victim", From(kBannedAddress));
        auto bystander = LoggedInClient(server.Port(), "bystander", From(kNeighbourAddress));

        // Only the first two commas separate arguments; the one inside the reason is kept, in the
        // file as well.
        EXPECT_EQ(Replies(*admin, "/ban 1,0,spam, and worse"),
                  std::vector<std::string>{"Banned slot 1 permanently"});
        EXPECT_TRUE(victim->WaitClosed());
        EXPECT_TRUE(server.WaitForLine("Ban 127.0.0.2/32 by #0 admin"));
        EXPECT_EQ(FileText(folder.Path() / "ban.txt"), "127.0.0.2/32 0 spam, and worse\n");

        const size_t before = server.LineCount();
        EXPECT_TRUE(RefusedAtAccept(server.Port(), kBannedAddress));
        EXPECT_TRUE(server.WaitForLine("Refused 127.0.0.2: banned", 5s, before));
        // The refused connection never took a slot: the next one gets the freed slot 1.
        auto next = LoggedInClient(server.Port(), "next", From(kOutsideAddress));
        EXPECT_TRUE(server.WaitForLine("#1 Login (Name = next)", 5s, before));
        // The one line belongs to the victim's first login; the refused attempt added none.
        EXPECT_EQ(server.CountLines("Connected by 127.0.0.2"), 1u);
        EXPECT_FALSE(bystander->WaitClosed(0ms));

        // The four cases are a missing slot, a slot that is no number, negative minutes and
        // minutes that are no number.
        for (const char* command : {"/ban", "/ban x", "/ban 1,-3", "/ban 1,ten"}) {
            EXPECT_EQ(Replies(*admin, command),
                      std::vector<std::string>{"Usage: /ban SLOT[,MINUTES[,REASON]]"})
                << command;
        }
        // Slot 50 is well formed but unused, so the answer is a different one from the usage text.
        EXPECT_EQ(Replies(*admin, "/ban 50"), std::vector<std::string>{"/ban: no connection in that slot"});
        EXPECT_EQ(Replies(*admin, "/ban 0"), std::vector<std::string>{"/ban: that is your own connection"});
    }
    ServerProcess restarted(options);
    EXPECT_TRUE(RefusedAtAccept(restarted.Port(), kBannedAddress));
    EXPECT_TRUE(LoggedInClient(restarted.Port(), "neighbour", From(kNeighbourAddress)));
}

TEST(BanTest, RangeBanKicksEveryoneInsideAndUnbanLetsThemBack) {
    ServerProcess server(AdminServerOptions());
    auto admin = AdministratorClient(server.Port(), "admin");
    auto inside = LoggedInClient(server.Port(), "inside", From(kBannedAddress));
    auto neighbour = LoggedInClient(server.Port(), "neighbour", From(kNeighbourAddress));
    auto outside = LoggedInClient(server.Port(), "outside", From(kOutsideAddress));

    EXPECT_EQ(Replies(*admin, "/banip 127.0.0.3/31,5,flood"),
              std::vector<std::string>{"Banned 127.0.0.2/31 for 5 min"});
    EXPECT_TRUE(inside->WaitClosed());
    EXPECT_TRUE(neighbour->WaitClosed());
    EXPECT_FALSE(outside->WaitClosed(0ms));
    EXPECT_TRUE(RefusedAtAccept(server.Port(), kNeighbourAddress));
    EXPECT_EQ(Replies(*admin, "/bans"), std::vector<std::string>{"127.0.0.2/31 5 min flood"});

    // Only the exact range lifts a ban: a bare address means /32, which lies inside the /31 but is
    // not the ban that was set.
    EXPECT_EQ(Replies(*admin, "/unban 127.0.0.2"), std::vector<std::string>{"/unban: no such ban"});
    EXPECT_EQ(Replies(*admin, "/unban 127.0.0.2/31"), std::vector<std::string>{"Unbanned 127.0.0.2/31"});
    EXPECT_TRUE(server.WaitForLine("Unban 127.0.0.2/31 by #0 admin"));
    EXPECT_EQ(Replies(*admin, "/bans"), std::vector<std::string>{"No bans"});
    EXPECT_TRUE(LoggedInClient(server.Port(), "back", From(kBannedAddress)));
    EXPECT_EQ(Replies(*admin, "/banip 127.0.0.300"),
              std::vector<std::string>{"Usage: /banip A.B.C.D[/BITS][,MINUTES[,REASON]]"});
}

TEST(BanTest, ConsoleBansAreLoggedAsTheConsoles) {
    // No administrator logs in here, so the victim gets slot 0.
    ServerProcess server;
    auto victim = LoggedInClient(server.Port(), "victim", From(kBannedAddress));
    server.SendConsoleLine("/ban 0,10");
    EXPECT_TRUE(victim->WaitClosed());
    EXPECT_TRUE(server.WaitForLine("Ban 127.0.0.2/32 by console"));
    server.SendConsoleLine("/bans");
    EXPECT_TRUE(server.WaitForLine("127.0.0.2/32 10 min"));
}

TEST(BanTest, StartSkipsMalformedLinesAndExpiredBansAndDropsThemAtTheNextChange) {
    // Ten seconds in the past, so the ban has already expired when the server reads it.
    const std::string expired = std::to_string(std::time(nullptr) - 10);
    ServerProcess::Options options;
    options.files = {{"ban.txt", "127.0.0.2/32 " + expired +
                                     " served\n"
                                     "not a ban\n"
                                     "127.0.0.3/32 0 kept\n"
                                     "127.0.0.9/40 0 bad bits\n"}};
    ServerProcess server(options);
    EXPECT_TRUE(server.WaitForLine("ban.txt line 2 is malformed; skipped"));
    EXPECT_TRUE(server.WaitForLine("ban.txt line 4 is malformed; skipped"));
    EXPECT_TRUE(LoggedInClient(server.Port(), "served", From(kBannedAddress)));
    EXPECT_TRUE(RefusedAtAccept(server.Port(), kNeighbourAddress));

    server.SendConsoleLine("/banip 10.0.0.0/8");
    EXPECT_TRUE(server.WaitForLine("Ban 10.0.0.0/8 by console"));
    // The file is written from the bans in memory, so the expired line and both malformed ones
    // vanish with the first change.
    EXPECT_EQ(FileText(server.Folder() / "ban.txt"), "127.0.0.3/32 0 kept\n10.0.0.0/8 0\n");
}

TEST(BanTest, HangupReloadsThePasswordLanguageAndBanFileWithoutDroppingAnyone) {
    ServerProcess::Options options;
    options.settings = "[Setting]\nPassword=before\n";
    ServerProcess server(options);
    auto user = LoggedInClient(server.Port(), "user");
    auto other = LoggedInClient(server.Port(), "other", From(kBannedAddress));

    // Each temporary stream closes its file at the end of its statement, so both files are
    // complete before the signal makes the server read them.
    std::ofstream(server.Folder() / "setting.ini", std::ios::binary)
        << "[Setting]\nPassword=after\nLanguage=1\n";
    std::ofstream(server.Folder() / "ban.txt", std::ios::binary) << "127.0.0.3/32 0\n";
    server.Signal(SIGHUP);
    ASSERT_TRUE(server.WaitForLine("Settings reloaded"));

    // The old password draws no server line at all, hence the empty list.
    EXPECT_TRUE(Replies(*user, "/login before").empty());
    // The language of the server's replies changes with the reload too.
    EXPECT_EQ(Replies(*user, "/login after"), std::vector<std::string>{"Administrator mode on"});
    EXPECT_TRUE(RefusedAtAccept(server.Port(), kNeighbourAddress));
    EXPECT_FALSE(other->WaitClosed(0ms));
    // The echo shows that the connection still works in both directions, beyond merely not being
    // closed.
    UntilEcho(*other, "still here");
}

}  // namespace
}  // namespace skarn::test
