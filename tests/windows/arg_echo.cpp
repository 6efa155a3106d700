// A helper the Windows unit tests start to see the arguments a started
// program receives:
//   arg_echo FILE TEXT       writes TEXT to FILE, byte for byte
//   arg_echo --exit N        ends with exit code N
//   arg_echo --after GATE FILE
//                            waits for the file GATE to appear, then writes
//                            "after" to FILE; "timeout" when it has not
//                            appeared within 20 seconds
// Any other command line ends with 100 plus the argument count.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--after") == 0) {
        bool appeared = false;
        for (int i = 0; i < 2000 && !appeared; ++i) {
            appeared = std::ifstream(argv[2]).good();
            if (!appeared)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ofstream(argv[3], std::ios::binary) << (appeared ? "after" : "timeout");
        return 0;
    }
    if (argc != 3)
        return 100 + argc;
    if (std::strcmp(argv[1], "--exit") == 0)
        return std::atoi(argv[2]);
    std::ofstream out(argv[1], std::ios::binary);
    out << argv[2];
    return out.good() ? 0 : 1;
}
