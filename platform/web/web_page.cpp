// The calls into the page (page.js keeps the state; these only hand over).
#include "platform/web/web_page.h"

#include <emscripten.h>

extern "C" void salon_js_link_audio();  // platform/web/library.js

namespace {

EM_JS(void, salon_js_flush, (), { if (Module.salonPage) Module.salonPage.flush(); });
// Without a page object this gives 0, so the tab counts as writable.
EM_JS(int, salon_js_read_only, (), { return Module.salonPage && Module.salonPage.readOnly ? 1 : 0; });
// UTF8ToString makes JavaScript strings during the call, so the C pointers need not outlive it.
EM_JS(void, salon_js_download, (const char* path, const char* name), {
  if (Module.salonPage) Module.salonPage.download(UTF8ToString(path), UTF8ToString(name));
});
// With no page object, salon_picked gets "" at once, so the request is still answered.
EM_JS(void, salon_js_choose, (), {
  if (Module.salonPage) Module.salonPage.choosePicture();
  else Module.ccall("salon_picked", null, ["string"], [""]);
});
// JavaScript counts minutes from local time to UTC, hence the minus: at UTC+2 it gives -120, this
// returns 120, and local_offset() makes 7200 seconds.
EM_JS(int, salon_js_offset_minutes, (), { return -new Date().getTimezoneOffset(); });

}  // namespace

namespace eng::web {

void flush_saved() {
  salon_js_link_audio();
  salon_js_flush();
}
bool read_only() { return salon_js_read_only() != 0; }
void offer_download(const std::string& path, const std::string& file_name) {
  salon_js_download(path.c_str(), file_name.c_str());
}
void open_file_chooser() { salon_js_choose(); }
std::chrono::seconds local_offset() { return std::chrono::minutes{salon_js_offset_minutes()}; }

}  // namespace eng::web
