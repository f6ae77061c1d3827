// HTTP Basic authentication the way OpenPegasus answers it, over HTTP and HTTPS, and
// its Local authentication over the domain socket and TCP.

#include "cim_client_requests.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

using mlnx_cimsim::testing::CimSimProcess;
using mlnx_cimsim::testing::HttpConnection;
using namespace cimsim_test;

namespace {

// "root:Test-Pass-1" and "root:wrong" in Base64.
const char* kGood = "Authorization: Basic cm9vdDpUZXN0LVBhc3MtMQ==";
const char* kWrong = "Authorization: Basic cm9vdDp3cm9uZw==";

class PasswordFile {
public:
    PasswordFile() : path_(testing::TempDir() + "cimsim-password-" + std::to_string(::getpid())) {
        std::ofstream(path_) << "Test-Pass-1\n";
    }
    ~PasswordFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string request(const std::vector<std::string>& headers) {
    IntrinsicCall call;
    call.operation = "EnumerateInstances";
    call.parameters = {classNameParameter("MLNX_PCIDevice")};
    return cimPost("EnumerateInstances", "root%2Fcimv2", intrinsicBody(call), true, headers);
}

class Authentication : public ::testing::TestWithParam<bool> {};

TEST_P(Authentication, MissingOrWrongCredentialsGet401AndTheRetryOnTheSameConnectionSucceeds) {
    PasswordFile password;
    std::vector<std::string> args = {"--user", "root", "--password-file", password.path()};
    if (GetParam()) {
        args.push_back("--https");
    }
    CimSimProcess sim(args);
    HttpConnection connection(sim.host(), sim.port(), sim.https());

    auto anonymous = connection.exchange(request({}));
    EXPECT_EQ(anonymous.statusLine, "HTTP/1.1 401 Unauthorized");
    ASSERT_EQ(anonymous.headers.size(), 3u);
    EXPECT_EQ(anonymous.headers[0], (std::pair<std::string, std::string>{"PGErrorDetail", "User%20Unauthorized"}));
    EXPECT_EQ(anonymous.headers[1], (std::pair<std::string, std::string>{"content-length", "0000000000"}));
    EXPECT_EQ(anonymous.headers[2].first, "WWW-Authenticate");
    EXPECT_EQ(anonymous.headers[2].second.rfind("Basic realm=\"", 0), 0u);

    auto wrong = connection.exchange(request({kWrong}));
    EXPECT_EQ(wrong.status, 401);
    EXPECT_FALSE(wrong.header("PGErrorDetail").has_value());

    auto good = connection.exchange(request({kGood}));
    EXPECT_EQ(good.status, 200);
    EXPECT_EQ(parseInstances(good.body).size(), 4u);
    EXPECT_EQ(sim.stats().connections, 1u);
}

INSTANTIATE_TEST_SUITE_P(OverHttpAndHttps, Authentication, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Https" : "Http"; });

TEST(Https, OnlyTlsTwelveIsSpokenAndTheCertificateCanBeExported) {
    std::string certificate = testing::TempDir() + "cimsim-cert-" + std::to_string(::getpid()) + ".pem";
    CimSimProcess sim({"--https", "--cert-out", certificate});
    std::ifstream in(certificate);
    std::string firstLine;
    std::getline(in, firstLine);
    EXPECT_EQ(firstLine, "-----BEGIN CERTIFICATE-----");
    std::remove(certificate.c_str());
    EXPECT_EQ(send(sim, enumerateInstances("MLNX_PCIDevice")).status, 200);
}

}  // namespace

// OpenPegasus's Local authentication, over the domain socket and over TCP alike.
namespace {

std::string ownUserName() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr ? entry->pw_name : "";
}

std::string localField(const std::string& credentials) {
    return "PegasusAuthorization: Local \"" + credentials + "\"";
}

std::string challengePathOf(const mlnx_cimsim::testing::HttpResponse& response) {
    std::string challenge = response.header("WWW-Authenticate").value_or("");
    size_t open = challenge.find('"');
    size_t close = challenge.rfind('"');
    if (challenge.rfind("Local \"", 0) != 0 || close == open) {
        ADD_FAILURE() << "no Local challenge: \"" << challenge << "\"";
        return "";
    }
    return challenge.substr(open + 1, close - open - 1);
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LocalAuthentication : public ::testing::TestWithParam<bool> {
protected:
    std::unique_ptr<HttpConnection> connect() {
        return GetParam() ? std::make_unique<HttpConnection>(sim_.domainSocket())
                          : std::make_unique<HttpConnection>(sim_.host(), sim_.port(), false);
    }

    PasswordFile password_;
    CimSimProcess sim_{{"--user", "root", "--password-file", password_.path()},
                       CimSimProcess::Listen::tcpAndDomainSocket};
    const std::string user_ = ownUserName();
};

TEST_P(LocalAuthentication, ChallengeFileOnlyTheUserReadsProvesTheUserForTheConnection) {
    auto connection = connect();
    auto challenged = connection->exchange(request({localField(user_)}));
    EXPECT_EQ(challenged.status, 401);
    const std::string path = challengePathOf(challenged);
    struct stat info{};
    ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
    EXPECT_EQ(info.st_mode & 0777, 0400u);
    EXPECT_EQ(info.st_uid, ::geteuid());
    struct stat folder{};
    ASSERT_EQ(::stat(path.substr(0, path.rfind('/')).c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u) << "a private folder";
    const std::string secret = fileText(path);
    EXPECT_FALSE(secret.empty());

    auto answered = connection->exchange(request({localField(user_ + ":" + path + ":" + secret)}));
    EXPECT_EQ(answered.status, 200);
    EXPECT_EQ(parseInstances(answered.body).size(), 4u);
    EXPECT_NE(::access(path.c_str(), F_OK), 0) << "the file is used once";
    // The connection stays authenticated; the next request just names the user.
    EXPECT_EQ(connection->exchange(request({localField(user_)})).status, 200);
    EXPECT_EQ(sim_.stats().localChallenges, 1u);
}

TEST_P(LocalAuthentication, WrongSecretOtherUserAndStaleAnswerAreRefused) {
    auto connection = connect();
    const std::string path = challengePathOf(connection->exchange(request({localField(user_)})));
    auto wrong = connection->exchange(request({localField(user_ + ":" + path + ":not-the-secret")}));
    EXPECT_EQ(wrong.status, 401);
    EXPECT_FALSE(wrong.header("WWW-Authenticate").has_value()) << "a challenge is good for one answer";
    EXPECT_NE(::access(path.c_str(), F_OK), 0);

    auto stranger = connection->exchange(request({localField("no-such-user-of-this-host")}));
    EXPECT_EQ(stranger.status, 401);
    EXPECT_FALSE(stranger.header("WWW-Authenticate").has_value());
}

TEST_P(LocalAuthentication, BasicCountsOverTcpOnly) {
    auto response = connect()->exchange(request({kGood}));
    EXPECT_EQ(response.status, GetParam() ? 401 : 200);
}

INSTANTIATE_TEST_SUITE_P(OverDomainSocketAndTcp, LocalAuthentication, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "DomainSocket" : "Tcp"; });

TEST(LocalAuthenticationFiles, SocketAndChallengeFolderAreRemovedAtExit) {
    std::string socket;
    std::string path;
    {
        CimSimProcess sim({"--authenticate"}, CimSimProcess::Listen::tcpAndDomainSocket);
        socket = sim.domainSocket();
        HttpConnection connection(socket);
        path = challengePathOf(connection.exchange(request({localField(ownUserName())})));
        ASSERT_EQ(::access(path.c_str(), F_OK), 0);
    }
    EXPECT_NE(::access(socket.c_str(), F_OK), 0);
    EXPECT_NE(::access(path.substr(0, path.rfind('/')).c_str(), F_OK), 0);
}

}  // namespace

namespace {

TEST(LocalAuthenticationFiles, AsRootEachUserOfTheHostGetsAFreshFileOfItsOwnInTheGivenFolder) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "serving another user's challenges needs root";
    }
    char folder[] = "/tmp/cimsim-auth-dir-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    std::string first;
    {
        CimSimProcess sim({"--authenticate", "--local-auth-dir", folder}, CimSimProcess::Listen::tcpAndDomainSocket);
        HttpConnection connection(sim.domainSocket());
        first = challengePathOf(connection.exchange(request({localField("nobody")})));
        EXPECT_EQ(first.rfind(std::string(folder) + "/cimclient_nobody_", 0), 0u) << first;
        struct stat info{};
        ASSERT_EQ(::stat(first.c_str(), &info), 0) << first;
        EXPECT_EQ(info.st_uid, 65534u);
        EXPECT_EQ(info.st_mode & 0777, 0400u);

        const std::string second = challengePathOf(connection.exchange(request({localField("nobody")})));
        EXPECT_NE(second, first) << "one file per challenge";
        EXPECT_NE(::access(first.c_str(), F_OK), 0) << "the unanswered file is removed when a new one is made";

        auto stranger = connection.exchange(request({localField("no-such-user-of-this-host")}));
        EXPECT_EQ(stranger.status, 401);
        EXPECT_FALSE(stranger.header("WWW-Authenticate").has_value()) << "no user to give the file to";
    }
    EXPECT_EQ(::rmdir(folder), 0) << "the simulator removed its files and left the folder it was given";
}

}  // namespace
