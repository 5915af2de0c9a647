// The program's Chinese texts as it hands them to the platform, laid out with
// the fonts of this machine: an unknown glyph is a box in the tray menu, a
// dialog or the title bar.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "program_fixture.h"
#include "tray.h"

namespace velstrand {
namespace {

// The font of GTK's dialogs and menus where no desktop settings name one, as
// on this machine.
std::string gtk_default_font() {
    auto* settings = static_cast<GObjectClass*>(g_type_class_ref(GTK_TYPE_SETTINGS));
    const GValue* name =
        g_param_spec_get_default_value(g_object_class_find_property(settings, "gtk-font-name"));
    std::string font = g_value_get_string(name);
    g_type_class_unref(settings);
    return font;
}

// The glyphs of the text that no font has, laid out in the layout's font.
int unknown_glyphs(PangoLayout* layout, const std::string& text) {
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    return pango_layout_get_unknown_glyphs_count(layout);
}

struct ShownText {
    std::string where;
    std::string text;
};

using ChineseTexts = testing::ProgramTest;

TEST_F(ChineseTexts, HaveAGlyphForEveryCharacterInGtksDefaultFont) {
    std::vector<ShownText> shown;
    const auto menus = backend->created_menus();
    ASSERT_EQ(menus.size(), 1u);
    for (const auto& item : menus.front().items) {
        shown.push_back({"tray menu item " + item.id, item.text});
    }
    show_help(shell());
    (void)backend->request_close("main");
    for (const auto& dialog : backend->shown_dialogs()) {
        shown.push_back({"dialog text", dialog.text});
        shown.push_back({"dialog title", dialog.title});
        for (const auto& label : {dialog.ok_label, dialog.cancel_label}) {
            if (label) {
                shown.push_back({"dialog button", *label});
            }
        }
    }
    load("https://game.example/vost/game.php?is_client=1&domain=s12");
    shown.push_back({"game window title", main().title});
    // The seven menu items, the help dialog's text and title, and the close
    // confirmation's text, title and two buttons: nothing was missed.
    ASSERT_EQ(shown.size(), 7u + 2u + 4u + 1u);

    const auto font = gtk_default_font();
    // GTK's kind of font map, over fontconfig; a fresh one, so that its
    // caches go with it.
    PangoFontMap* fonts = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(fonts);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* description = pango_font_description_from_string(font.c_str());
    pango_layout_set_font_description(layout, description);
    for (const auto& [where, text] : shown) {
        EXPECT_EQ(unknown_glyphs(layout, text), 0)
            << where << " \"" << text << "\" in " << font
            << " (a CJK font such as fonts-wqy-microhei is missing)";
    }
    pango_font_description_free(description);
    g_object_unref(layout);
    g_object_unref(context);
    g_object_unref(fonts);
}

}  // namespace
}  // namespace velstrand
