/*
 * Checks a cache that loads small bitmaps by name from a folder, and the list lines that take
 * their pictures from it. The tests write their bitmap files first, build the cache on that folder
 * and recognise a picture by its first pixel, whose red value was chosen when the file was
 * written.
 */
#include "win/owlext/owndraw/dibmngr.h"

#include <fstream>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "indep/except/vxbase.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"

namespace {

class PictureCache : public owl::uitest::GuiTest {
protected:
    // Writes a one-colour bitmap file.
    void Write(const std::string& name, int w, int h, unsigned char red) {
        wxImage image(w, h);
        // Pixels are read back as 0xRRGGBB, so red 200 shows up as 0xC80000.
        image.SetRGB(wxRect(0, 0, w, h), red, 0, 0);
        ASSERT_TRUE(image.SaveFile(wxString::FromUTF8((dir_ / (name + ".bmp")).string()), wxBITMAP_TYPE_BMP));
    }
    testsupport::TempDir dir_;
};

TEST_F(PictureCache, LoadsByNameAndGivesPlaceholdersForWhatItCannotUse) {
    Write("open", 16, 16, 200);
    Write("wide", 33, 16, 200);
    std::ofstream(dir_ / "broken.bmp") << "not a picture";
    VDIBCacheManager cache(dir_.path().string().c_str());
    struct Case {
        const char* name;
        bool loaded;
        const owl::TDib* placeholder;
    };
    // Placeholders are compared by address. GetDib returns false for them yet still sets out, so a
    // caller has something to draw.
    const Case cases[] = {
        {"open", true, nullptr},
        {"wide", false, cache.UnusablePicture()},
        {"broken", false, cache.UnusablePicture()},
        {"absent", false, cache.MissingPicture()},
        {"", false, cache.MissingPicture()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const owl::TDib* out = nullptr;
        EXPECT_EQ(cache.GetDib(c.name, out), c.loaded);
        ASSERT_NE(out, nullptr);
        if (c.placeholder)
            EXPECT_EQ(out, c.placeholder);
        else
            EXPECT_EQ(out->Pixels().front(), 0xC80000u);
    }
    EXPECT_THROW(VDIBCacheManager(nullptr), VXInvalidPtr);
}

// The hit on p0 just before p64 is loaded does not save it, so eviction goes by load order and not
// by last use. The reload then shows the rewritten file: red 100 (0x64) has become 250 (0xFA).
TEST_F(PictureCache, SixtyFifthNameEvictsTheFirstWhichLoadsAgain) {
    for (int i = 0; i < 65; ++i)
        Write("p" + std::to_string(i), 8, 8, 100);
    VDIBCacheManager cache(dir_.path().string().c_str());
    const owl::TDib* out = nullptr;
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(cache.GetDib("p" + std::to_string(i), out));
    // A cached name is not read again, even when its file changes.
    Write("p0", 8, 8, 250);
    ASSERT_TRUE(cache.GetDib("p0", out));
    EXPECT_EQ(out->Pixels().front(), 0x640000u);
    ASSERT_TRUE(cache.GetDib("p64", out));
    ASSERT_TRUE(cache.GetDib("p0", out));
    EXPECT_EQ(out->Pixels().front(), 0xFA0000u);
}

TEST_F(PictureCache, LineDataTakesItsPictureFromTheCache) {
    Write("save", 16, 16, 90);
    VDIBCacheManager cache(dir_.path().string().c_str());
    VOwnerDrawDataDIBMgr line(&cache, "save", "Save");
    const owl::TDib* out = nullptr;
    ASSERT_TRUE(line.GetDib(out));
    EXPECT_EQ(out->Pixels().front(), 0x5A0000u);
    VOwnerDrawDataDIBMgr unnamed(&cache, "", "Nothing");
    // out still points at the picture found above, so the null check shows that GetDib resets it.
    EXPECT_FALSE(unnamed.GetDib(out));
    EXPECT_EQ(out, nullptr);
    VOwnerDrawDataDIBMgr absent(&cache, "absent", "Absent");
    EXPECT_FALSE(absent.GetDib(out));
}

}  // namespace
