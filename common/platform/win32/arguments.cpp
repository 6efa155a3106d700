// The Windows runtime hands wildcard arguments to main expanded, as a
// command prompt user expects ("*.mtl" arrives as the matching names); on
// POSIX the shell does this. mingw-w64 leaves it off unless the program
// asks for it with this flag, which its start-up code reads before main.
extern "C" {
int _dowildcard = -1;
}
