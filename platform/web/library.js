// JavaScript the program links: the browser helpers SDL's audio needs from emscripten's own
// library (it resumes the sound on a touch and calls back into the program), pulled in
// through one function the program calls at start.
mergeInto(LibraryManager.library, {
  salon_js_link_audio__deps: ['$autoResumeAudioContext', '$dynCall'],
  salon_js_link_audio: function () {},
});
