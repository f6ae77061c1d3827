// HTTPS round trips against a server with a self-signed certificate.

#include <Pegasus/Client/CIMClient.h>
#include <Pegasus/Client/CIMClientFailureExceptions.h>

#include "CIMClientInspector.h"
#include "ReplayServer.h"
#include "Vectors.h"

#include <gtest/gtest.h>

using namespace Pegasus;

namespace {

const CIMNamespaceName kNamespace("root/cimv2");

class TlsConnection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!vectorsAvailable())
            GTEST_SKIP() << "captured exchanges not found";
        _response = readVectorFile("60-auth-cimcli-ei-MLNX_PCIDevice-goodpw", "response-2.http");
        _challenge = readVectorFile("60-auth-cimcli-ei-MLNX_PCIDevice-goodpw", "response-1.http");
    }

    ReplayServer::Tls serverCertificate() const
    {
        const TestCertificate& certificate = testCertificate("cimserver");
        return {certificate.certificateFile, certificate.keyFile};
    }

    std::string _response;
    std::string _challenge;
};

}  // namespace

TEST_F(TlsConnection, WithoutTrustStoreOrCallbackAnyCertificateIsAccepted)
{
    ReplayServer server({ReplayServer::send(_response), ReplayServer::send(_response)}, serverCertificate());
    CIMClient client;
    SSLContext context(String(), nullptr, String::EMPTY);
    client.connect("127.0.0.1", server.port(), context, "", "");
    EXPECT_EQ(client.enumerateInstances(kNamespace, "MLNX_PCIDevice").size(), 2u);
    EXPECT_EQ(client.enumerateInstances(kNamespace, "MLNX_PCIDevice").size(), 2u);
    EXPECT_EQ(server.connectionsAccepted(), 1u);
}

TEST_F(TlsConnection, CredentialsTravelOverTls)
{
    ReplayServer server({ReplayServer::send(_challenge), ReplayServer::send(_response)}, serverCertificate());
    CIMClient client;
    SSLContext context(String(), nullptr);
    client.connect("127.0.0.1", server.port(), context, "root", "Test-Pass-1");
    EXPECT_EQ(client.enumerateInstances(kNamespace, "MLNX_PCIDevice").size(), 2u);
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_NE(server.requests()[1].find("Authorization: Basic cm9vdDpUZXN0LVBhc3MtMQ=="), std::string::npos);
}

TEST_F(TlsConnection, TrustStoreHoldingTheServerCertificateVerifiesIt)
{
    ReplayServer server({ReplayServer::send(_response)}, serverCertificate());
    CIMClient client;
    SSLContext context(testCertificate("cimserver").certificateFile.c_str(), nullptr);
    client.connect("127.0.0.1", server.port(), context, "", "");
    EXPECT_EQ(client.enumerateInstances(kNamespace, "MLNX_PCIDevice").size(), 2u);
}

TEST_F(TlsConnection, TrustStoreWithoutTheServerCertificateRejectsIt)
{
    ReplayServer server({ReplayServer::send(_response)}, serverCertificate());
    CIMClient client;
    SSLContext context(testCertificate("someone-else").certificateFile.c_str(), nullptr);
    client.connect("127.0.0.1", server.port(), context, "", "");
    try
    {
        client.enumerateInstances(kNamespace, "MLNX_PCIDevice");
        FAIL() << "no exception";
    }
    catch (const CIMClientTLSException& e)
    {
        std::string message(e.getMessage().getCString());
        EXPECT_NE(message.find("127.0.0.1:" + std::to_string(server.port())), std::string::npos) << message;
    }
}
