#include "core/common/UniqueFd.h"
#include "support/Bytes.h"
#include "support/ControlClient.h"
#include "support/FreePort.h"
#include "support/StationProgramHost.h"

#include <QColor>
#include <QImage>
#include <algorithm>
#include <arpa/inet.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace qx44 {
namespace {

using namespace std::chrono_literals;
using test::Bytes;

// A service on 127.0.0.1 that the station must never reach: it never accepts, so a connection
// the station made stays queued and is seen at the end.
class LoopbackListener {
public:
    LoopbackListener() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(fd_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(fd_.Get(), 4), 0);
        ::getsockname(fd_.Get(), reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    std::string Port() const { return std::to_string(port_); }
    bool WasConnected() const {
        pollfd pending{fd_.Get(), POLLIN, 0};
        return ::poll(&pending, 1, 0) > 0;
    }

private:
    UniqueFd fd_;
    std::uint16_t port_ = 0;
};

// A host's play list names local files. Entries that would write a file (filter graphs with an
// output file, even with test sources allowed) or connect to a service are passed over, one log
// line each, and the local picture after them still plays.
TEST(PlayListSecurityTest, OnlyLocalFilesPlayWhateverTheHostSends) {
    test::TempDir dir;
    const std::uint16_t port = test::FreePort();
    const std::uint16_t controlPort = test::FreePort();
    const LoopbackListener http;
    const LoopbackListener ftp;
    const std::string kept = dir.File("kept.txt");
    test::TempDir::WriteText(kept, "the station must leave this alone\n");
    std::filesystem::create_directory(dir.File("media"));
    QImage magenta(64, 48, QImage::Format_RGB32);
    magenta.fill(QColor(255, 0, 255));
    ASSERT_TRUE(magenta.save(QString::fromStdString(dir.File("media/pic.bmp")), "BMP"));

    const std::vector<std::string> refused = {
        "av://lavfi:testsrc=d=1,metadata=mode=print:file=" + kept,
        "av://lavfi:testsrc=d=1,signalstats,metadata=mode=print:key=lavfi.signalstats.YAVG:file=" +
            dir.File("made1.txt"),
        "av://lavfi:testsrc=d=1,vmafmotion=stats_file=" + dir.File("made2.txt"),
        "av://lavfi:sine=d=1,ametadata=mode=print:file=" + dir.File("made3.txt"),
        "http://127.0.0.1:" + http.Port() + "/clip.avi",
        "ftp://station:secret@127.0.0.1:" + ftp.Port() + "/clip.avi",
    };
    std::string list;
    for (const std::string& entry : refused) {
        list += entry + "\r";
    }
    list += "media\\pic.bmp\r";

    const std::string log = dir.File("log.txt");
    test::TempDir::WriteText(
        dir.File("setting.txt"),
        "[Net]\nPortNum=" + std::to_string(port) +
            "\n[Main]\nBeeping=0\n[Video]\nTestSources=1\n[LocalVideo]\nAuto=0\n"
            "[Ports]\nCOM1=" +
            dir.File("none1") + "\nCOM2=" + dir.File("none2") + "\n");
    test::ChildProcess program(QX44SIM_PATH,
                               {"--headless", "--settings", dir.File("setting.txt"), "--control",
                                std::to_string(controlPort)},
                               {"QT_QPA_PLATFORM=xcb", "DISPLAY="}, dir.Path(), log);
    auto host = test::ConnectWhenListening(port);
    test::ExpectAnswered(*host);
    auto control = test::ConnectControl(controlPort);

    Bytes play = {0x02, 0x01, 0x40, 0, 0, 0, 0, 0};
    play.insert(play.end(), list.begin(), list.end());
    play.push_back(0x03);
    host->Send(play);

    // The entries play in order, so once the picture shows every refused one has had its turn.
    const std::string snap = dir.File("snap.png");
    const auto showsPicture = [&] {
        if (control->Ask("snap " + snap).find(R"("ok":true)") == std::string::npos) {
            return false;
        }
        const QImage window(QString::fromStdString(snap));
        return !window.isNull() &&
               window.pixelColor(window.width() / 2, (window.height() - 60) / 2) ==
                   QColor(255, 0, 255);
    };
    bool shown = false;
    for (const auto deadline = std::chrono::steady_clock::now() + 30s;
         !shown && std::chrono::steady_clock::now() < deadline;) {
        shown = showsPicture();
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(shown) << "the local picture plays after the refused entries";

    EXPECT_EQ(test::TempDir::ReadText(kept), "the station must leave this alone\n");
    for (const char* made : {"made1.txt", "made2.txt", "made3.txt"}) {
        EXPECT_FALSE(std::filesystem::exists(dir.File(made))) << made;
    }
    EXPECT_FALSE(http.WasConnected()) << "the station connected to the http service";
    EXPECT_FALSE(ftp.WasConnected()) << "the station connected to the ftp service";
    const std::string text = test::TempDir::ReadText(log);
    std::size_t lines = 0;
    for (std::size_t at = text.find("refused"); at != std::string::npos;
         at = text.find("refused", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, refused.size()) << text;
}

} // namespace
} // namespace qx44
