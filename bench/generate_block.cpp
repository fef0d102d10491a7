// Writes an a x b x c block of hexahedra as a legacy ASCII VTK file, laid out
// as gmsh writes it. With --shuffle SEED the vertex numbering and the element
// order are permuted and each element is turned by a random rotation of the
// cube, so the file keeps the block's topology but loses all locality, as the
// meshes of real meshers do.
//
//   generate_block a b c [--shuffle SEED] output.vtk

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Hex = std::array<int64_t, 8>;

// Unit-cube corners in VTK hexahedron order.
constexpr std::array<std::array<int, 3>, 8> kCorners = {{
    {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1},
}};

int CornerIndex(const std::array<int, 3>& corner) {
  for (int k = 0; k < 8; ++k)
    if (kCorners[k] == corner) return k;
  std::abort();
}

// The 24 rotations of the cube as permutations of its 8 local slots: signed
// axis permutations with determinant +1. Reflections would turn the element
// inside out.
std::vector<std::array<int, 8>> CubeRotations() {
  constexpr std::array<std::array<int, 3>, 6> axisOrders = {{
      {0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2},
  }};
  std::vector<std::array<int, 8>> rotations;
  for (size_t order = 0; order < axisOrders.size(); ++order) {
    const int orderSign = order < 3 ? 1 : -1;
    for (int flips = 0; flips < 8; ++flips) {
      const int flipSign = (__builtin_popcount(flips) % 2 == 0) ? 1 : -1;
      if (orderSign * flipSign != 1) continue;
      std::array<int, 8> slots{};
      for (int k = 0; k < 8; ++k) {
        std::array<int, 3> turned{};
        for (int axis = 0; axis < 3; ++axis) {
          const int value = kCorners[k][axisOrders[order][axis]];
          turned[axis] = (flips >> axis & 1) ? 1 - value : value;
        }
        slots[k] = CornerIndex(turned);
      }
      rotations.push_back(slots);
    }
  }
  return rotations;
}

// Own Fisher-Yates and modulo draw: the standard distributions differ between
// libraries, and a seed must give the same file everywhere.
template <typename T>
void Shuffle(std::vector<T>& items, std::mt19937_64& random) {
  for (size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[random() % i]);
}

class Output {
 public:
  explicit Output(std::FILE* file) : file_(file) { buffer_.reserve(kFlushAt + 256); }
  ~Output() { Flush(); }

  void Text(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kFlushAt) Flush();
  }
  template <typename Number>
  void Value(Number value) {
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    Text(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
  }
  bool Flush() {
    const bool ok = std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size();
    buffer_.clear();
    return ok;
  }

 private:
  static constexpr size_t kFlushAt = 1 << 20;
  std::FILE* file_;
  std::string buffer_;
};

[[noreturn]] void Usage(const char* message) {
  std::fprintf(stderr, "generate_block: %s\nusage: generate_block a b c [--shuffle SEED] output.vtk\n",
               message);
  std::exit(2);
}

int64_t ParseCount(std::string_view text, int64_t least) {
  int64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < least)
    Usage("bad number");
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  bool shuffle = false;
  uint64_t seed = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--shuffle") continue;
    if (i + 1 >= args.size()) Usage("--shuffle needs a seed");
    shuffle = true;
    seed = static_cast<uint64_t>(ParseCount(args[i + 1], 0));
    const auto at = args.begin() + static_cast<std::ptrdiff_t>(i);
    args.erase(at, at + 2);
    break;
  }
  if (args.size() != 4) Usage("wrong number of arguments");
  const int64_t a = ParseCount(args[0], 1), b = ParseCount(args[1], 1), c = ParseCount(args[2], 1);
  const std::string path(args[3]);

  const int64_t pointCount = (a + 1) * (b + 1) * (c + 1);
  const int64_t hexCount = a * b * c;
  auto gridPoint = [&](int64_t i, int64_t j, int64_t k) { return i + (a + 1) * (j + (b + 1) * k); };

  // number[p] is the id that grid point p gets in the file.
  std::vector<int64_t> number(static_cast<size_t>(pointCount));
  for (int64_t p = 0; p < pointCount; ++p) number[static_cast<size_t>(p)] = p;
  std::mt19937_64 random(seed);
  if (shuffle) Shuffle(number, random);

  std::vector<Hex> hexes;
  hexes.reserve(static_cast<size_t>(hexCount));
  for (int64_t k = 0; k < c; ++k)
    for (int64_t j = 0; j < b; ++j)
      for (int64_t i = 0; i < a; ++i) {
        Hex hex{};
        for (int slot = 0; slot < 8; ++slot) {
          const auto& corner = kCorners[static_cast<size_t>(slot)];
          hex[static_cast<size_t>(slot)] =
              number[static_cast<size_t>(gridPoint(i + corner[0], j + corner[1], k + corner[2]))];
        }
        hexes.push_back(hex);
      }
  if (shuffle) {
    Shuffle(hexes, random);
    const auto rotations = CubeRotations();
    for (Hex& hex : hexes) {
      const auto& rotation = rotations[random() % rotations.size()];
      Hex turned{};
      for (size_t slot = 0; slot < 8; ++slot) turned[slot] = hex[static_cast<size_t>(rotation[slot])];
      hex = turned;
    }
  }

  // The file lists points by id, so invert the numbering.
  std::vector<int64_t> gridOf(static_cast<size_t>(pointCount));
  for (int64_t p = 0; p < pointCount; ++p) gridOf[static_cast<size_t>(number[static_cast<size_t>(p)])] = p;

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Usage("cannot open the output file");
  bool ok = true;
  {
    Output out(file);
    out.Text("# vtk DataFile Version 4.2\nblock ");
    out.Value(a), out.Text("x"), out.Value(b), out.Text("x"), out.Value(c);
    if (shuffle) out.Text(" shuffled, seed "), out.Value(seed);
    out.Text("\nASCII\nDATASET UNSTRUCTURED_GRID\nPOINTS ");
    out.Value(pointCount), out.Text(" double\n");
    // Scaled to the unit cube on the longest side, so coordinates carry the
    // uneven digits of real meshes rather than small integers.
    const double step = 1.0 / static_cast<double>(std::max({a, b, c}));
    for (int64_t id = 0; id < pointCount; ++id) {
      const int64_t p = gridOf[static_cast<size_t>(id)];
      const int64_t i = p % (a + 1), j = p / (a + 1) % (b + 1), k = p / ((a + 1) * (b + 1));
      out.Value(static_cast<double>(i) * step), out.Text(" ");
      out.Value(static_cast<double>(j) * step), out.Text(" ");
      out.Value(static_cast<double>(k) * step), out.Text("\n");
    }
    out.Text("CELLS "), out.Value(hexCount), out.Text(" "), out.Value(9 * hexCount), out.Text("\n");
    for (const Hex& hex : hexes) {
      out.Text("8");
      for (int64_t id : hex) out.Text(" "), out.Value(id);
      out.Text("\n");
    }
    out.Text("CELL_TYPES "), out.Value(hexCount), out.Text("\n");
    for (int64_t e = 0; e < hexCount; ++e) out.Text("12\n");
    ok = out.Flush();
  }
  if (std::fclose(file) != 0 || !ok) {
    std::fprintf(stderr, "generate_block: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
