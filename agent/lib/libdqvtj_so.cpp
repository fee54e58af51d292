// libdqvtj.so is made of the agent library's archives; this unit only gives
// the shared library a source of its own.
namespace {
[[maybe_unused]] const char libraryName[] = "libdqvtj";
}
