// The calls the web host makes into its page. Each hands the work to the
// page's own script (page.js, Module.zorpaPage), which owns the canvas, the
// boxes, the audio context, the stored score table and the page shown at the
// end; this file only crosses from the game's memory to the page.
mergeInto(LibraryManager.library, {
  // The finished frame: 640 x 480 RGBA bytes at pixels.
  zorpa_web_present: function (pixels) {
    Module.zorpaPage.present(HEAPU8, pixels);
  },
  // True while the page cannot be seen (another tab, a minimised browser).
  zorpa_web_page_hidden: function () {
    return Module.zorpaPage.hidden() ? 1 : 0;
  },
  // A modal box on the page; the page takes no step of the game until the
  // player has dismissed it.
  zorpa_web_show_box: function (caption, text) {
    Module.zorpaPage.showBox(UTF8ToString(caption), UTF8ToString(text));
  },
  zorpa_web_show_pointer: function (show) {
    Module.zorpaPage.showPointer(show !== 0);
  },
  zorpa_web_switch_full_screen: function () {
    Module.zorpaPage.switchFullScreen();
  },
  // The game moved the pointer, in frame pixels.
  zorpa_web_warp_pointer: function (x, y) {
    Module.zorpaPage.warpPointer(x, y);
  },
  // The game has ended with this value; the page says so.
  zorpa_web_ended: function (code) {
    Module.zorpaPage.ended(code);
  },
  // Opens the audio output; its sample rate, or 0 when the page has none.
  zorpa_web_open_audio: function () {
    return Module.zorpaPage.openAudio();
  },
  zorpa_web_close_audio: function () {
    Module.zorpaPage.closeAudio();
  },
  // The score table was rewritten: keep it beyond this visit.
  zorpa_web_persist_table: function (path) {
    Module.zorpaPage.persistTable(UTF8ToString(path));
  },
});
