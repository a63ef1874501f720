/*
 * Writes the default client and server settings as fixed text, key by key with explanatory comment
 * lines. Both public functions hand their text to one helper, which replaces the target file and
 * reports whether the stream stayed good. The client text also takes in the shared music file
 * names, so the settings and the generated tracks agree on them.
 */
#include "assets/generator/config_files.h"

#include <fstream>
#include <string>

namespace skarn::assets {

namespace {

// Opening the stream truncates an existing file, so running the generator again over a program
// folder replaces settings edited there. The parent folder has to exist, because a file stream
// does not create folders.
bool WriteText(const std::filesystem::path& path, const std::string& text) {
    // Binary mode keeps each newline as the single byte in the literals, where a text stream on
    // some platforms would expand it.
    std::ofstream out(path, std::ios::binary);
    out << text;
    // If the file could not be opened, the stream is already in a failed state, the insertion
    // above does nothing and this yields false.
    return static_cast<bool>(out);
}

}  // namespace

// The result is false when the text could not be put into the file; the caller does the reporting.
// The Smooth key is written behind a ';', so the file documents it without setting it.
bool WriteClientConfig(const std::filesystem::path& path) {
    // The empty std::string at the front makes each + a string concatenation. Without it the first
    // + would try to add a literal to a const char* name, which does not compile. With the present
    // constants the music lines come out as TitleMusic=title.wav, LobbyMusic=lobby.wav and
    // BattleMusic=battle.wav.
    return WriteText(path,
                     std::string() +
                         "; Skarn client settings. Lines starting with ';' are comments.\n"
                         "; The game reads this file at start and never writes it.\n"
                         "\n"
                         "[Config]\n"
                         "; Language of the game's texts: 0 Japanese, 1 (or any other number) English.\n"
                         "Language=1\n"
                         "; Battle sound effects: 1 on, 0 off (music plays either way).\n"
                         "Sound=1\n"
                         "; The window opens at this many times 800 x 600, or as large as the screen allows.\n"
                         "WindowScale=1\n"
                         "; 1 opens in full screen; Alt+Enter switches between window and full screen.\n"
                         "Fullscreen=0\n"
                         "; Scaling filter: 0 sharp pixels, 1 smooth; leave it out for sharp at whole scales.\n"
                         "; Smooth=0\n"
                         "; Battle replays: 1 records every battle into the replay folder, 0 records nothing.\n"
                         "Record=1\n"
                         "; Milliseconds a login attempt waits for the server's answer.\n"
                         "ConnectTimeout=8000\n"
                         "; Seconds the server may stay silent before the game counts it as lost.\n"
                         "LinkTimeout=5\n"
                         "\n"
                         "[Music]\n"
                         "; Files in the bgm folder played, looping, in each scene; leave a name empty for "
                         "silence.\n"
                         "TitleMusic=" +
                         kTitleMusic +
                         "\n"
                         "LobbyMusic=" +
                         kLobbyMusic +
                         "\n"
                         "BattleMusic=" +
                         kBattleMusic +
                         "\n"
                         "\n"
                         "[ServerList]\n"
                         "; Servers offered on the title screen, Server0 to Server19, listed in this order.\n"
                         "; Each is a host name or address, optionally with :port (24500 when none).\n"
                         "Server0=127.0.0.1\n");
}

// Works like WriteClientConfig, but nothing is inserted into the text, so it is one run of
// adjacent literals.
bool WriteServerSettings(const std::filesystem::path& path) {
    // The compiler joins the literals without adding anything between them, so each line needs its
    // own \n; leaving one out would merge a key with the comment after it.
    return WriteText(path,
                     "; Skarn server settings, read when the server starts and again on SIGHUP.\n"
                     "; Lines starting with ';' are comments.\n"
                     "\n"
                     "[Setting]\n"
                     "; Password of the administrators' /login chat command; empty turns /login off.\n"
                     "Password=\n"
                     "; Command word that makes any player who types it a boss-fleet administrator.\n"
                     "; Off when empty or missing (the default); set a word only you know to use it.\n"
                     "BossCommand=\n"
                     "; Bytes waiting for one slow connection before the server drops it (Send overflow).\n"
                     "SendQueueLimit=262144\n"
                     "; Seconds a connection's waiting bytes may make no progress before it is dropped.\n"
                     "SendTimeout=10\n"
                     "; Seconds a new connection has to log in; 0 turns the deadline off.\n"
                     "LoginTimeout=10\n"
                     "; Connections at a time from one IPv4 address, logged in or not; 0 means no limit.\n"
                     "MaxConnectionsPerAddress=8\n"
                     "; Comma-separated addresses that limit leaves alone (local bots and tests).\n"
                     "TrustedAddresses=127.0.0.1\n"
                     "; Language of the server's own notices and replies: 0 Japanese, 1 English.\n"
                     "Language=0\n"
                     "; Bearer token of the HTTP endpoint's /admin/* calls (--http); at least 16\n"
                     "; characters, else the calls are off (the default). Keep this file private.\n"
                     "AdminToken=\n");
}

}  // namespace skarn::assets
