/*
 * Tests LoadPng on files that the tests mostly write themselves. One part encodes small images in
 * many PNG formats with libpng and compares the decoded ARGB words; another damages a valid file
 * byte by byte and expects null with a given raster left alone. The rest covers decoding into a
 * given raster and the sizes of the editor's own images. Each written file lives in a TempFile
 * that must outlast the load.
 */
#include "framework/platform/Raster.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <stdlib.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

struct PngSpec
{
  int width = 1, height = 1, colorType = PNG_COLOR_TYPE_RGB, bitDepth = 8;
  bool interlaced = false;
  Bytes rows;  // packed PNG rows, top to bottom, 16-bit samples most significant byte first
  std::vector<png_color> palette;
  Bytes paletteAlpha;             // tRNS for palette images
  const png_color_16* trnsColor = nullptr;  // tRNS key for gray and RGB images
};

// Samples per pixel as stored in the file: a palette pixel is a single index, whatever its colour
// expands to.
int Channels(int colorType)
{
  switch (colorType)
  {
    case PNG_COLOR_TYPE_GRAY: case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    default: return 4;
  }
}

// Writes spec as a PNG file with libpng; false when libpng refuses it.
bool WritePng(const std::string& path, const PngSpec& spec)
{
  // Rows are packed and rounded up to whole bytes: nine 1-bit pixels take (9 + 7) / 8 = 2 bytes.
  // The size check that follows keeps the row pointers within the data.
  const size_t rowBytes = (static_cast<size_t>(spec.width) * Channels(spec.colorType) * spec.bitDepth + 7) / 8;
  if (spec.rows.size() != rowBytes * spec.height)
    return false;
  std::vector<png_bytep> rowPointers;
  // libpng wants non-const row pointers for writing but only reads through them.
  for (int y = 0; y < spec.height; ++y)
    rowPointers.push_back(const_cast<png_bytep>(spec.rows.data() + rowBytes * y));

  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  volatile bool ok = false;  // set after the setjmp, read after a longjmp
  // With no error handler given, libpng reports an error by jumping back here with a nonzero
  // result. That skips the writing and goes straight to the cleanup, which both ways share. The
  // row pointers are built beforehand so that the jump passes over no C++ object's destructor.
  if (!setjmp(png_jmpbuf(png)))
  {
    png_init_io(png, file);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
      png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.paletteAlpha.empty())
      png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()), nullptr);
    if (spec.trnsColor)
      png_set_tRNS(png, info, nullptr, 0, spec.trnsColor);
    png_write_info(png, info);
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return ok;
}

Bytes ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file of its own in the temporary folder, removed when it goes: these tests
// may run at the same time in other processes.
class TempFile
{
public:
  explicit TempFile(const std::string& name)
  {
    std::string pattern = ::testing::TempDir() + "corvalune_png_" + name + "_XXXXXX";
    // mkstemp creates the file and writes its real name over the X characters, so the pattern
    // holds the path afterwards. On failure mPath stays empty and the destructor removes nothing.
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
    {
      ADD_FAILURE() << "cannot make a temporary file " << pattern;
      return;
    }
    // Only the descriptor goes; the empty file stays and keeps the name taken until a test writes
    // to it by path.
    close(fd);
    mPath = pattern;
  }
  ~TempFile()
  {
    if (!mPath.empty()) std::remove(mPath.c_str());
  }
  // A copy would remove the same file a second time, or while the other object still needs it.
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& Path() const { return mPath; }

private:
  std::string mPath;
};

// Leaves out the padding after each row, so rasters with different row spans can be compared.
std::vector<uint32_t> Pixels(const Raster& raster)
{
  std::vector<uint32_t> out;
  for (int y = 0; y < raster.H(); ++y)
    out.insert(out.end(), raster.Row(y), raster.Row(y) + raster.W());
  return out;
}

struct ConversionCase
{
  const char* name;
  PngSpec spec;
  std::vector<uint32_t> expected;  // ARGB words, row by row
};

// The last member is the gray level and the second to fourth are red, green and blue. The keys
// match the middle pixel of the gray case and the second pixel of the RGB case.
const png_color_16 kGrayKey = {0, 0, 0, 0, 0x20};
const png_color_16 kRgbKey = {0, 250, 128, 0, 0};

// Adam7 works in 8 x 8 tiles, so 9 x 9 pixels also reach into the partly filled tiles at the right
// and bottom. Each pixel differs from the others, so a misplaced one is noticed.
ConversionCase Interlaced()
{
  ConversionCase c{"rgb_interlaced", {}, {}};
  c.spec.width = c.spec.height = 9;
  c.spec.interlaced = true;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x)
    {
      const unsigned char r = static_cast<unsigned char>(x * 20), g = static_cast<unsigned char>(y * 20),
                          b = static_cast<unsigned char>(x + y);
      c.spec.rows.insert(c.spec.rows.end(), {r, g, b});
      c.expected.push_back(0xff000000u | r << 16 | g << 8 | b);
    }
  return c;
}
}  // namespace

TEST(LoadPng, ConvertsEveryFormatToStraightArgb)
{
  auto spec = [](int w, int h, int type, int depth, Bytes rows)
  {
    PngSpec s;
    s.width = w, s.height = h, s.colorType = type, s.bitDepth = depth, s.rows = std::move(rows);
    return s;
  };
  // Low bit depths are packed from the top bit down: 0x1b is 00 01 10 11, so four 2-bit pixels
  // read 0, 1, 2, 3. Gray levels stretch to the full range, by 0x55 for 2 bits and 0x11 for 4
  // bits, so 0x3c becomes 0x33 and 0xcc.
  std::vector<ConversionCase> cases = {
      {"palette", spec(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {2, 0, 1}), {0xff0a141eu, 0xffff0000u, 0xff0080ffu}},
      {"palette_trns_2bit", spec(4, 1, PNG_COLOR_TYPE_PALETTE, 2, {0x1b}),
       {0x00010203u, 0x80040506u, 0xff070809u, 0xfffafbfcu}},
      {"gray_1bit", spec(9, 1, PNG_COLOR_TYPE_GRAY, 1, {0xb0, 0x80}),
       {0xffffffffu, 0xff000000u, 0xffffffffu, 0xffffffffu, 0xff000000u, 0xff000000u, 0xff000000u, 0xff000000u,
        0xffffffffu}},
      {"gray_2bit", spec(4, 1, PNG_COLOR_TYPE_GRAY, 2, {0x1b}), {0xff000000u, 0xff555555u, 0xffaaaaaau, 0xffffffffu}},
      {"gray_4bit", spec(2, 1, PNG_COLOR_TYPE_GRAY, 4, {0x3c}), {0xff333333u, 0xffccccccu}},
      {"gray_trns_key", spec(3, 1, PNG_COLOR_TYPE_GRAY, 8, {0x10, 0x20, 0x30}),
       {0xff101010u, 0x00202020u, 0xff303030u}},
      {"gray_alpha", spec(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x40, 0x00, 0xc0, 0x80}), {0x00404040u, 0x80c0c0c0u}},
      {"gray_16bit", spec(2, 1, PNG_COLOR_TYPE_GRAY, 16, {0xff, 0x00, 0x12, 0xff}), {0xfffefefeu, 0xff131313u}},
      {"rgb_opaque", spec(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 250, 128, 0}), {0xff010203u, 0xfffa8000u}},
      {"rgb_trns_key", spec(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 250, 128, 0}), {0xff010203u, 0x00fa8000u}},
      {"rgba_straight", spec(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {255, 128, 0, 64, 9, 8, 7, 0}),
       {0x40ff8000u, 0x00090807u}},
      // 16-bit samples round to the nearest 8-bit value: 0x12ff -> 0x13, 0xff00 -> 0xfe.
      {"rgb_16bit", spec(2, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x12, 0x12, 0xff, 0xff, 0xff, 0, 0, 0x80, 0x80, 0xff, 0}),
       {0xff1213ffu, 0xff0080feu}},
      {"rgba_16bit", spec(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0xff, 0xff, 0, 0, 0x80, 0x80, 0x80, 0x80}),
       {0x80ff0080u}},
      {"two_rows", spec(1, 2, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}), {0xff010203u, 0xff040506u}},
      Interlaced(),
  };
  // These indices count positions in the list above, so a case added before one of them means
  // renumbering here.
  cases[0].spec.palette = {{255, 0, 0}, {0, 128, 255}, {10, 20, 30}};
  cases[1].spec.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {250, 251, 252}};
  // Shorter than the palette on purpose: entries without an alpha of their own are opaque, hence
  // 0xff for the last two pixels.
  cases[1].spec.paletteAlpha = {0, 128};
  cases[5].spec.trnsColor = &kGrayKey;
  // This case has the same rows as rgb_opaque, so the key alone makes its second pixel transparent
  // while the colour stays.
  cases[9].spec.trnsColor = &kRgbKey;

  for (const ConversionCase& c : cases)
  {
    const TempFile file(c.name);
    const std::string& path = file.Path();
    ASSERT_TRUE(WritePng(path, c.spec)) << c.name;
    std::unique_ptr<Raster> raster(LoadPng(path.c_str()));
    ASSERT_NE(raster, nullptr) << c.name;
    // A raster that LoadPng makes itself is expected to be a MemRaster.
    EXPECT_NE(dynamic_cast<MemRaster*>(raster.get()), nullptr) << c.name;
    EXPECT_EQ(raster->W(), c.spec.width) << c.name;
    EXPECT_EQ(raster->H(), c.spec.height) << c.name;
    EXPECT_EQ(Pixels(*raster), c.expected) << c.name;
  }
}

namespace
{
// A 16 x 16 RGBA image of noise, so its compressed data spans many bytes.
Bytes ValidPngBytes()
{
  PngSpec s;
  s.width = s.height = 16;
  s.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  // A fixed seed gives the same image on every run, so the damage offsets hit the same bytes.
  uint32_t seed = 12345;
  for (int i = 0; i < 16 * 16 * 4; ++i)
  {
    seed = seed * 1664525u + 1013904223u;
    s.rows.push_back(static_cast<unsigned char>(seed >> 24));
  }
  const TempFile file("valid");
  EXPECT_TRUE(WritePng(file.Path(), s));
  return ReadFile(file.Path());
}

uint32_t ReadBe32(const Bytes& b, size_t at)
{
  // PNG stores numbers most significant byte first. The bytes are widened before the shift, as a
  // byte above 0x7f shifted by 24 would not fit an int.
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

void WriteBe32(Bytes& b, size_t at, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// Offset of the first chunk of the given type (its length field).
size_t FindChunk(const Bytes& b, const char* type)
{
  // Chunks start after the 8-byte signature, and each takes 12 bytes besides its data: length,
  // type and CRC. IHDR with 13 data bytes runs from 8 to 33, where the next chunk begins.
  for (size_t at = 8; at + 8 <= b.size(); at += 12 + ReadBe32(b, at))
    if (std::equal(type, type + 4, b.begin() + static_cast<std::ptrdiff_t>(at + 4)))
      return at;
  ADD_FAILURE() << "no chunk " << type;
  return 0;
}

// The CRC covers the type and the data but not the length field. Has to run after the last change
// to the chunk.
void FixCrc(Bytes& b, size_t chunk)
{
  const uint32_t length = ReadBe32(b, chunk);
  WriteBe32(b, chunk + 8 + length, static_cast<uint32_t>(crc32(0, b.data() + chunk + 4, length + 4)));
}

// The CRC is renewed so that the loader meets a well-formed header and has only the size to object
// to. The image data still belongs to 16 x 16 pixels.
Bytes WithSize(png_uint_32 w, png_uint_32 h)
{
  Bytes b = ValidPngBytes();
  const size_t ihdr = FindChunk(b, "IHDR");
  WriteBe32(b, ihdr + 8, w);
  WriteBe32(b, ihdr + 12, h);
  FixCrc(b, ihdr);
  return b;
}

struct DamageCase
{
  const char* name;
  Bytes bytes;
};

std::vector<DamageCase> DamagedFiles()
{
  const Bytes valid = ValidPngBytes();
  const size_t idat = FindChunk(valid, "IDAT");
  // Where the CRC field starts, just past the 8 bytes of length and type and the data.
  const size_t idatCrc = idat + 8 + ReadBe32(valid, idat);
  std::vector<DamageCase> cases;
  // Keeps the chunk header and the first 32 bytes of compressed data.
  cases.push_back({"truncated_in_image_data", Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(idat + 40))});
  // The last 12 bytes are the whole IEND chunk, which has no data, so the image data itself is
  // complete.
  cases.push_back({"truncated_before_iend", Bytes(valid.begin(), valid.end() - 12)});
  cases.push_back({"signature_only", Bytes(valid.begin(), valid.begin() + 8)});
  Bytes badCrc = valid;
  // The data stays intact and one bit of its checksum is wrong.
  badCrc[idatCrc] ^= 0x01;
  cases.push_back({"bad_idat_crc", badCrc});
  Bytes badHeaderCrc = valid;
  // Signature, then length and type, then the 13 header bytes: offset 29 is the first byte of the
  // IHDR checksum.
  badHeaderCrc[8 + 8 + 13] ^= 0x80;
  cases.push_back({"bad_ihdr_crc", badHeaderCrc});
  Bytes badDeflate = valid;
  // Spares the two-byte zlib header, so the error comes from the deflate data: 0xff starts with
  // the reserved block type 3.
  for (size_t i = idat + 8 + 2; i < idatCrc; ++i)
    badDeflate[i] = 0xff;  // garbage compressed data behind a correct CRC
  FixCrc(badDeflate, idat);
  cases.push_back({"corrupt_compressed_data", badDeflate});
  const char text[] = "This is not a PNG file, just some text.\n";
  // Leaves out the string's terminating zero.
  cases.push_back({"not_a_png", Bytes(text, text + sizeof text - 1)});
  cases.push_back({"empty_file", Bytes()});
  // Sizes refused before allocating: one side too long, or too many pixels in all.
  cases.push_back({"side_too_long", WithSize(40000, 1)});
  // 900 million pixels, or 3.6 GB at four bytes each.
  cases.push_back({"too_many_pixels", WithSize(30000, 30000)});
  return cases;
}
}  // namespace

TEST(LoadPng, DamagedOrMissingFilesGiveNull)
{
  for (const DamageCase& c : DamagedFiles())
  {
    const TempFile file(c.name);
    const std::string& path = file.Path();
    WriteFile(path, c.bytes);
    EXPECT_EQ(LoadPng(path.c_str()), nullptr) << c.name;

    // A failed decode leaves a given raster as it was.
    MemRaster fill(2, 1);
    // The damaged image files are 16 pixels wide, so a loader that resized or wrote the raster
    // before the decode succeeded would show in the checks below.
    fill.Row(0)[1] = 0x12345678u;
    EXPECT_EQ(LoadPng(path.c_str(), &fill), nullptr) << c.name;
    EXPECT_EQ(fill.W(), 2) << c.name;
    EXPECT_EQ(fill.Row(0)[1], 0x12345678u) << c.name;
  }
  std::string missing;
  {
    // Yields a path that was unique when made and whose file is gone once the block ends.
    const TempFile gone("does_not_exist");  // made and removed again
    missing = gone.Path();
  }
  EXPECT_EQ(LoadPng(missing.c_str()), nullptr);
  // On Linux a folder can be opened for reading and fails only at the read, a different path from
  // a missing file.
  EXPECT_EQ(LoadPng(::testing::TempDir().c_str()), nullptr);  // a folder
  EXPECT_EQ(LoadPng(nullptr), nullptr);
}

TEST(LoadPng, FillsAGivenRasterKeepingItsRowSpan)
{
  const TempFile file("fill");
  const std::string& path = file.Path();
  WriteFile(path, ValidPngBytes());
  std::unique_ptr<Raster> fresh(LoadPng(path.c_str()));
  ASSERT_NE(fresh, nullptr);

  // Starts at 1 x 1 with room for 32 words per row, so the 16-pixel image has to change the size
  // but not the row span.
  MemRaster fill(1, 1, 32);
  // Kept as a plain pointer: it refers to the local raster, which must not be deleted through it.
  Raster* result = LoadPng(path.c_str(), &fill);
  EXPECT_EQ(result, &fill);
  EXPECT_EQ(fill.W(), 16);
  EXPECT_EQ(fill.H(), 16);
  EXPECT_EQ(fill.RowSpan(), 32);
  EXPECT_EQ(Pixels(fill), Pixels(*fresh));
}

// The editor's own bitmaps decode and fit the layout: 800 x 371 background,
// 31-frame knobs that do not overlap at x 113, 222, 333, 482, 588 (y 69), and
// 2-frame switches at y 342 that end inside the editor.
TEST(LoadPng, EditorImagesFitTheLayout)
{
  const std::string dir = CORVALUNE_IMAGE_DIR;
  std::unique_ptr<Raster> bg(LoadPng((dir + "/BG.png").c_str()));
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->W(), 800);
  EXPECT_EQ(bg->H(), 371);

  for (const char* name : {"BASS", "MID", "TREB", "SPEED", "DEPTH"})
  {
    std::unique_ptr<Raster> knob(LoadPng((dir + "/" + name + ".png").c_str()));
    ASSERT_NE(knob, nullptr) << name;
    // Frames are stacked from top to bottom, so the height has to divide evenly and one frame is
    // H() / 31 rows high.
    EXPECT_EQ(knob->H() % 31, 0) << name;
    EXPECT_LE(knob->W(), 588 - 482) << name;  // the closest pair of knobs
    // The frame drawn at y 69 must end at or above the switches' top edge.
    EXPECT_LE(69 + knob->H() / 31, 342) << name;
    // Transparent around the round knob, opaque at its centre.
    EXPECT_EQ(knob->Row(0)[0] >> 24, 0u) << name;
    // Half a frame down is the middle of the first frame: in a strip 3100 rows high that is row
    // 50, not 1550.
    EXPECT_EQ(knob->Row(knob->H() / 31 / 2)[knob->W() / 2] >> 24, 0xffu) << name;
  }
  for (const char* name : {"ABYPASS", "TBYPASS"})
  {
    std::unique_ptr<Raster> button(LoadPng((dir + "/" + name + ".png").c_str()));
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(button->H() % 2, 0) << name;
    // Two stacked frames, so half the bitmap's height has to fit between y 342 and the editor's
    // bottom edge at 371.
    EXPECT_LE(342 + button->H() / 2, 371) << name;
    EXPECT_LE(561 + button->W(), 703) << name;  // clear of the link area
  }
}
