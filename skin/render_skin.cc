// The build tool that turns the skin's vector sources into picture files. The head of pictures.txt
// describes the table that drives it.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char kJpegQuality[] = "95";

// Each picture is also written with this many times its pixels along each side, for screens whose
// pixels are that much smaller, under its name with this before the extension.
constexpr int kFineScale = 2;
constexpr char kFineSuffix[] = "@2x";

// One file to write: its symbols are drawn bottom first, all under one class of the style sheet.
struct Picture {
  std::string file;
  std::string width;
  std::string height;
  std::vector<std::string> symbols;
  std::string look;
};

// The style sheet, and every sheet of symbols one after the other.
struct Artwork {
  std::string style;
  std::string sheets;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(file), {}};
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream stream(text);
  for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
  return parts;
}

// "a{1,2}.png" gives "a1.png" and "a2.png".
std::vector<std::string> ExpandBraces(const std::string& pattern) {
  static const std::regex kBraces(R"(\{(.*)\})");
  std::smatch braces;
  if (!std::regex_search(pattern, braces, kBraces)) return {pattern};

  std::vector<std::string> names = Split(braces[1], ',');
  for (std::string& name : names) name = braces.prefix().str() + name + braces.suffix().str();
  return names;
}

std::vector<Picture> ParseRow(const std::string& row) {
  static const std::regex kRow(R"((\S+) +(\d+)x(\d+) +(\S+)(?: +(\S+))?)");
  std::smatch columns;
  if (!std::regex_match(row, columns, kRow)) throw std::runtime_error("malformed row: " + row);

  const auto files = ExpandBraces(columns[1]);
  const auto looks = Split(columns[5].matched ? columns[5].str() : "normal", ',');
  if (files.size() != looks.size()) throw std::runtime_error("each file needs one look: " + row);

  std::vector<Picture> pictures;
  for (size_t i = 0; i < files.size(); ++i) {
    pictures.push_back({files[i], columns[2], columns[3], Split(columns[4], '+'), looks[i]});
  }
  return pictures;
}

// SVG ignores a name that it does not know, so a slip in the table would give a blank picture.
void CheckNames(const Picture& picture, const Artwork& artwork) {
  if (artwork.style.find("." + picture.look + " ") == std::string::npos) {
    throw std::runtime_error(picture.file + ": no look named " + picture.look);
  }
  for (const std::string& symbol : picture.symbols) {
    if (artwork.sheets.find("<symbol id=\"" + symbol + "\"") == std::string::npos) {
      throw std::runtime_error(picture.file + ": no symbol named " + symbol);
    }
  }
}

// The art is drawn in the picture's own units whatever the scale, so a finer picture holds the same
// drawing with more detail.
std::string ComposeSvg(const Picture& picture, const Artwork& artwork, int scale) {
  std::ostringstream svg;
  svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << std::stoi(picture.width) * scale
      << "' height='" << std::stoi(picture.height) * scale << "' viewBox='0 0 " << picture.width
      << ' ' << picture.height << "' class='" << picture.look << "'>"
      << "<style>" << artwork.style << "</style><defs>" << artwork.sheets << "</defs>";
  for (const std::string& symbol : picture.symbols) svg << "<use href='#" << symbol << "'/>";
  svg << "</svg>";
  return svg.str();
}

bool Save(GdkPixbuf* pixels, const fs::path& path, GError** error) {
  if (path.extension() == ".jpg") {
    return gdk_pixbuf_save(pixels, path.c_str(), "jpeg", error, "quality", kJpegQuality, nullptr);
  }
  return gdk_pixbuf_save(pixels, path.c_str(), "png", error, nullptr);
}

void Render(const std::string& svg, const fs::path& path) {
  fs::create_directories(path.parent_path());

  g_autoptr(GError) error = nullptr;
  g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new_with_type("svg", &error);
  const auto* bytes = reinterpret_cast<const guchar*>(svg.data());
  const bool written = loader && gdk_pixbuf_loader_write(loader, bytes, svg.size(), &error) &&
                       gdk_pixbuf_loader_close(loader, &error) &&
                       Save(gdk_pixbuf_loader_get_pixbuf(loader), path, &error);
  if (!written)
    throw std::runtime_error(path.string() + ": " + (error ? error->message : "failed"));
}

void RenderTable(const std::string& table, const Artwork& artwork, const fs::path& folder) {
  for (const std::string& row : Split(table, '\n')) {
    if (row.empty() || row.starts_with('#')) continue;
    for (const Picture& picture : ParseRow(row)) {
      CheckNames(picture, artwork);
      const fs::path file = folder / picture.file;
      Render(ComposeSvg(picture, artwork, 1), file);
      fs::path fine = file;
      fine.replace_filename(file.stem().string() + kFineSuffix + file.extension().string());
      Render(ComposeSvg(picture, artwork, kFineScale), fine);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::span arguments(argv, argc);
  if (arguments.size() < 5) {
    std::cerr << "usage: render_skin OUTPUT_FOLDER TABLE STYLE_SHEET SYMBOL_SHEET...\n";
    return EXIT_FAILURE;
  }

  try {
    Artwork artwork{.style = ReadFile(arguments[3])};
    for (const char* sheet : arguments.subspan(4)) artwork.sheets += ReadFile(sheet);
    RenderTable(ReadFile(arguments[2]), artwork, arguments[1]);
  } catch (const std::exception& error) {
    std::cerr << "render_skin: " << error.what() << '\n';
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
