// Images taken out of PDF files: pages made by img2pdf, tiff2pdf and qpdf
// (data/pdf_*.pdf) against what pdfimages takes out of them, and hand-made
// files for lengths by reference, kept first bytes, bad tables and bad data.

#include "background/BackImage.h"
#include "background/ImageFiles.h"
#include "background/PdfImage.h"
#include "platform/fs/Fs.h"
#include "platform/kernel/GlobalMemory.h"
#include "tests/support/ReaderMutations.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Extracted {
    int result = 0;
    std::string path;
};

Extracted Extract(const std::string& pdfPath, const TestTempDir& dir)
{
    char path[MAX_PATH];
    std::snprintf(path, sizeof(path), "%s", dir.File("gtemppic.tif").c_str());
    Extracted e;
    e.result = ExtractPdfImage(path, kfopen(pdfPath.c_str(), "rb"));
    e.path = path;
    return e;
}

// The main image's rows (without padding) and palette.
struct Snapshot {
    int32_t width = 0, height = 0, bpp = 0;
    std::vector<std::string> rows;
    std::vector<uint32_t> palette;
};

Snapshot TakeMainImage()
{
    Snapshot s;
    const stBackImage& r = g_MainImage;
    s.width = r.width;
    s.height = r.height;
    s.bpp = r.is1Bit ? 1 : r.is8Bit ? 8 : 32;
    const auto* p = static_cast<const char*>(GlobalLock(g_MainImageBits));
    const size_t rowBytes = s.bpp == 1 ? (r.width + 7) / 8 : size_t(r.width) * (s.bpp / 8);
    for (int y = 0; y < r.height; ++y) s.rows.emplace_back(p + size_t(y) * r.stride, rowBytes);
    GlobalUnlock(g_MainImageBits);
    if (s.bpp == 8) s.palette.assign(g_MainImagePalette, g_MainImagePalette + 256);
    GlobalFree(g_MainImageBits);
    g_MainImageBits = nullptr;
    g_MainImage = stBackImage{};
    return s;
}

void ExpectSameImage(const Snapshot& a, const Snapshot& b)
{
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    ASSERT_EQ(a.bpp, b.bpp);
    for (size_t y = 0; y < a.rows.size(); ++y) ASSERT_EQ(a.rows[y], b.rows[y]) << "row " << y;
    EXPECT_EQ(a.palette, b.palette);
}

// A PDF of the given object bodies, numbered from 1.
std::string MakePdf(const std::vector<std::string>& objects)
{
    std::string pdf = "%PDF-1.4\n";
    for (size_t i = 0; i < objects.size(); ++i) pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    return pdf + "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
}

std::string Deflate(const std::string& raw)
{
    uLongf size = compressBound(raw.size());
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    out.resize(size);
    return out;
}

std::string StreamObject(const std::string& dict, const std::string& data, const std::string& length = "")
{
    return "<< " + dict + " /Length " + (length.empty() ? std::to_string(data.size()) : length) + " >>\nstream\n" + data +
           "\nendstream";
}

} // namespace

TEST(PdfImage, JpegPageIsTheStreamUnchanged)
{
    TestTempDir dir;
    const Extracted e = Extract(TestDataPath("background", "pdf_jpeg.pdf"), dir);
    EXPECT_EQ(e.result, PDF_WROTE_JPEG);
    EXPECT_EQ(e.path.substr(e.path.size() - 4), ".jpg");
    EXPECT_EQ(ReadFileBytes(e.path), ReadFileBytes(TestDataPath("background", "pdf_jpeg.expected.jpg")));
}

TEST(PdfImage, Group4PageDecodesToTheSourceBits)
{
    TestTempDir dir;
    const Extracted e = Extract(TestDataPath("background", "pdf_g4.pdf"), dir);
    ASSERT_EQ(e.result, PDF_WROTE_TIFF);
    int32_t w = 0, h = 0, kind = 0;
    TiffImageInfo(e.path.c_str(), &w, &h, &kind);
    EXPECT_EQ(w, 2400);
    EXPECT_EQ(h, 3400);
    EXPECT_EQ(kind, TIFF_KIND_BILEVEL);
    ASSERT_EQ(ReadBackgroundTiff(e.path.c_str()), 1);
    const Snapshot fromPdf = TakeMainImage();
    ASSERT_EQ(ReadBackgroundTiff(TestDataPath("background", "g4_source.tif").c_str()), 1);
    ExpectSameImage(fromPdf, TakeMainImage());
}

TEST(PdfImage, FlatePagesMatchPdfimages)
{
    for (const char* name : {"pdf_flate_grey", "pdf_flate_rgb", "pdf_flate_rgb_objstm"}) {
        SCOPED_TRACE(name);
        TestTempDir dir;
        const Extracted e = Extract(TestDataPath("background", (std::string(name) + ".pdf").c_str()), dir);
        ASSERT_EQ(e.result, PDF_WROTE_BMP);
        EXPECT_EQ(e.path.substr(e.path.size() - 4), ".BMP");
        ASSERT_EQ(ReadBackgroundBmp(e.path.c_str()), 1) << LastImageFileProblem();
        const Snapshot fromPdf = TakeMainImage();
        const std::string expected = std::string(name).substr(0, std::strlen("pdf_flate_rgb") + (name[10] == 'g' ? 1 : 0));
        int32_t w, h, one;
        ASSERT_NE(ReadBackgroundPng(TestDataPath("background", (expected + ".expected.png").c_str()).c_str(), &w, &h, &one),
                  PNG_NOT_READ);
        ExpectSameImage(fromPdf, TakeMainImage());
    }
}

TEST(PdfImage, HandMadeFiles)
{
    const std::string grey4x2 = Deflate(std::string("\x00\x40\x80\xFF\x10\x20\x30\x40", 8));
    std::string indices(4 * 2, '\0');
    for (int i = 0; i < 8; ++i) indices[i] = static_cast<char>(i * 40);   // beyond the table from index 2 on
    const std::string imageDict = "/Type /XObject /Subtype /Image /Width 4 /Height 2 /BitsPerComponent 8";
    struct Case {
        const char* name;
        std::vector<std::string> objects;
        int result;
        std::string fileTail;        // expected end of the written file ("" not checked)
    };
    const Case cases[] = {
        {"only a 4-bit image", {StreamObject("/Subtype /Image /Width 4 /Height 2 /BitsPerComponent 4 /ColorSpace /DeviceGray /Filter /FlateDecode", Deflate("abcd"))}, PDF_NO_IMAGE, ""},
        {"length by reference, data starting with CR",
         {StreamObject("/Width 16 /Height 1 /BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 >>", "\r\nAB", "2 0 R"), "5"},
         PDF_WROTE_TIFF, "\r\nAB"},
        {"length by a missing object: data ends at endstream",
         {StreamObject("/Width 16 /Height 1 /BitsPerComponent 1 /Filter /CCITTFaxDecode", "\nXY", "9 0 R")}, PDF_WROTE_TIFF, "\nXY"},
        {"indexed table of two entries, indices beyond it",
         {StreamObject(imageDict + " /ColorSpace [/Indexed /DeviceRGB 255 2 0 R] /Filter /FlateDecode", Deflate(indices)),
          StreamObject("", std::string("\xFF\x00\x00\x00\xFF\x00", 6))}, PDF_WROTE_BMP, ""},
        {"indexed table that is not there",
         {StreamObject(imageDict + " /ColorSpace [/Indexed /DeviceRGB 999999 77 0 R] /Filter /FlateDecode", Deflate(indices))},
         PDF_WROTE_BMP, ""},
        {"indexed high index that is no integer",
         {StreamObject(imageDict + " /ColorSpace [/Indexed /DeviceRGB 1.5 2 0 R] /Filter /FlateDecode", Deflate(indices)),
          StreamObject("", std::string("\xFF\x00\x00\x00\xFF\x00", 6))}, PDF_NO_IMAGE, ""},
        {"damaged Flate data", {StreamObject(imageDict + " /ColorSpace /DeviceGray /Filter /FlateDecode", "not zlib at all")}, PDF_NO_IMAGE, ""},
        {"huge size skipped", {StreamObject("/Width 2000000000 /Height 2000000000 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /FlateDecode", grey4x2)}, PDF_NO_IMAGE, ""},
        {"length beyond the file, no endstream", {"<< /Width 4 /Height 2 /BitsPerComponent 8 /Filter /DCTDecode /Length 99999 >>\nstream\n\xFF\xD8"}, PDF_WROTE_JPEG, ""},
        {"unclosed dictionary", {"<< /Width 4 /Height << 2 /BitsPerComponent 8"}, PDF_NO_IMAGE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestTempDir dir;
        const std::string pdf = dir.File("in.pdf");
        ASSERT_TRUE(WriteFileBytes(pdf, MakePdf(c.objects)));
        const Extracted e = Extract(pdf, dir);
        EXPECT_EQ(e.result, c.result);
        const std::string bytes = ReadFileBytes(e.path);
        if (c.result == PDF_NO_IMAGE) EXPECT_EQ(bytes, "");
        if (!c.fileTail.empty()) {
            EXPECT_EQ(bytes.size(), 256 + c.fileTail.size());
            EXPECT_EQ(bytes.substr(256), c.fileTail);
        }
        if (c.result == PDF_WROTE_BMP) {
            ASSERT_EQ(ReadBackgroundBmp(e.path.c_str()), 1);
            const bool table = std::string(c.name).find("two") != std::string::npos;
            EXPECT_EQ(g_MainImagePalette[0], table ? 0xFF0000u : 0u);
            EXPECT_EQ(g_MainImagePalette[1], table ? 0x00FF00u : 0u);
            EXPECT_EQ(g_MainImagePalette[2], 0u);
            TakeMainImage();
        }
    }
}

// The reader swept over files one slip away from a good one
// (tests/support/ReaderMutations.h): an image passed over (the file then holds
// none the program can take), or exactly the image the file holds.
TEST(PdfImage, MutationSweep)
{
    TestTempDir dir;
    const reader_mutations::Reader read = [&](const std::string& bytes) {
        const std::string pdf = dir.File("in.pdf");
        WriteFileBytes(pdf, bytes);
        const Extracted e = Extract(pdf, dir);
        reader_mutations::Loaded r;
        r.kind = reader_mutations::Loaded::NOTHING;
        if (e.result != PDF_WROTE_BMP || ReadBackgroundBmp(e.path.c_str()) != 1) return r;
        const Snapshot s = TakeMainImage();
        r.kind = reader_mutations::Loaded::WHOLE;
        r.values = {double(s.width), double(s.height), double(s.bpp)};
        for (const std::string& row : s.rows)
            for (char c : row) r.values.push_back(static_cast<uint8_t>(c));
        return r;
    };
    // A grey image of 4 x 2 in Flate data with PNG row filters, its length by reference.
    const std::string rows = std::string("\x00\x10\x20\x30\x40\x01\x05\x05\x05\x05", 10);
    const std::string good =
        MakePdf({StreamObject("/Type /XObject /Subtype /Image /Width 4 /Height 2 /BitsPerComponent 8\n"
                              "/ColorSpace /DeviceGray /Filter /FlateDecode\n"
                              "/DecodeParms << /Predictor 15 /Columns 4 >>",
                              Deflate(rows), "2 0 R"),
                 std::to_string(Deflate(rows).size())});
    EXPECT_EQ(reader_mutations::Sweep({"PDF image", good, false, ' ', read}, reader_mutations::ALL_SLIPS), "");
}
