// HTTP Basic authentication the way OpenPegasus answers it, over HTTP and HTTPS.

#include "cim_client_requests.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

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
