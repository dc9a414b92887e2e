#pragma once
// What the frame's and the document's image commands call: reading an image
// file chosen by the user (PDF included), the image beside a data set, and
// saving the main image with its placement files.

// Reads path with the reader its extension selects (BMP, TIF, TIFF, PNG, JPG,
// JPEG, PDF; without regard to case). Results: 1 an image was read; 0 the
// extension selects no reader; -1 the file could not be read (a message was shown).
int ReadChosenBackgroundImage(const char* path);
// Whether the extension of path selects a reader.
bool HasImageReaderFor(const char* path);
// The reader of path's extension into a new main image block (the main image's
// display switches untouched): 1 read, 0 no reader, -1 not read (a message was shown).
int ReadImageFileByExtension(const char* path);
// Corners around the data centre: the longer side spans 0.9 of the data size,
// the pixel aspect kept; the image stays unplaced.
void PlaceMainImageByDefault();
// Frees the store and the main image, then reads the image beside the data file
// with its placement; a message names an image that cannot be read.
void LoadBackgroundImage(const char* dataPath);
// Asks for a file and saves the main image as TIFF or BMP with its placement
// files; ext is the default extension (".TIF" or ".BMP").
void SaveMainBackgroundImage(const char* ext);
// Writes the main image as TIFF (a path containing ".TIF"/".tif") or BMP
// (".BMP"/".bmp") with its placement files and takes the path: 1 written, 0 a
// writer failed (it reported), -1 the name is neither (a message says so).
int WriteMainImageTo(const char* path);
// The main view's picture (g_RenderTarget) as a 24-bit BMP or a JPEG of quality
// 0 to 100: 1 written, 0 nothing to save or a write failed (BMP: a message says which).
int SaveFrameBmp(const char* path);
int SaveFrameJpeg(const char* path, int quality);
