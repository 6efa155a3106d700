// A helper the Windows unit tests start to see the arguments a started
// program receives:
//   arg_echo FILE TEXT       writes TEXT to FILE, byte for byte
//   arg_echo --exit N        ends with exit code N
//   arg_echo --late FILE     waits a moment, then writes "x" to FILE
// Any other command line ends with 100 plus the argument count.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 100 + argc;
    if (std::strcmp(argv[1], "--exit") == 0)
        return std::atoi(argv[2]);
    if (std::strcmp(argv[1], "--late") == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::ofstream(argv[2], std::ios::binary) << "x";
        return 0;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << argv[2];
    return out.good() ? 0 : 1;
}
