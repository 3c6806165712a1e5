// What the game asks of the page around it in a web browser (page.js answers). Only the web
// build has these; each call returns at once, whatever it starts goes on in the browser.
#pragma once
#include <chrono>
#include <string>

namespace eng::web {

// The folder the page mounted on IndexedDB for the progress file and the album.
inline constexpr const char* kSavedFolder = "/salon";

// Writes what changed under kSavedFolder to IndexedDB, after any write already under way;
// the page tells a script's caller when everything asked for so far is written.
void flush_saved();
// True when another tab of the game holds the progress: this tab's writes stay in this tab.
bool read_only();
// Offers the file at path (in the program's file system) to the player as a download.
void offer_download(const std::string& path, const std::string& file_name);
// Opens the browser's file chooser for a picture; the answer comes back through
// salon_picked (a path in the program's file system, or "" when nothing was chosen).
void open_file_chooser();
// The browser's local time offset from UTC now (daylight saving included).
std::chrono::seconds local_offset();

}  // namespace eng::web
