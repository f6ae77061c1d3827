// HTTPS round trips against a server with a self-signed certificate, and the TLS
// failures that connect() itself meets.

#include <Pegasus/Client/CIMClient.h>
#include <Pegasus/Client/CIMClientFailureExceptions.h>

#include "CIMClientInspector.h"
#include "ReplayServer.h"
#include "Vectors.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
    // connect()'s connection, handshake included, carries every request.
    EXPECT_EQ(server.connectionsAccepted(), 1u);
    EXPECT_EQ(CIMClientInspector::stats(client).connectionsOpened, 1u);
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

// Raised by connect() as CannotConnectException (of the TLS kind), naming the
// endpoint, so callers that retry a connection count it; the client stays
// unconnected and may connect again.
TEST_F(TlsConnection, CertificateOutsideTheTrustStoreFailsInsideConnect)
{
    ReplayServer server({ReplayServer::send(_response)}, serverCertificate());
    CIMClient client;
    SSLContext context(testCertificate("someone-else").certificateFile.c_str(), nullptr);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            client.connect("127.0.0.1", server.port(), context, "", "");
            ADD_FAILURE() << "connect() succeeded";
        }
        catch (const CIMClientTLSException& e)
        {
            const CannotConnectException& asOpenPegasusRaisesIt = e;
            std::string message(asOpenPegasusRaisesIt.getMessage().getCString());
            EXPECT_NE(message.find("127.0.0.1:" + std::to_string(server.port())), std::string::npos)
                << message;
        }
    }
    EXPECT_THROW(client.enumerateInstances(kNamespace, "MLNX_PCIDevice"), NotConnectedException);
    EXPECT_TRUE(server.requests().empty());
}

// The process's trust store (set by a host tool given a CA) applies to the
// empty SSLContext the module passes: chain and host name, on connect()'s
// handshake, before any request.
TEST_F(TlsConnection, ProcessTrustStoreVerifiesChainAndHostNameOfAnEmptySslContext)
{
    struct TrustStoreVariable
    {
        explicit TrustStoreVariable(const std::string& file)
        {
            setenv("QUILLET_CIMSERVER_TRUST_STORE", file.c_str(), 1);
        }
        ~TrustStoreVariable() { unsetenv("QUILLET_CIMSERVER_TRUST_STORE"); }
    };
    ReplayServer server({ReplayServer::send(_response)}, serverCertificate());
    SSLContext empty(String(), nullptr);
    const std::string where = ":" + std::to_string(server.port());
    {
        TrustStoreVariable trust(testCertificate("someone-else").certificateFile);
        CIMClient client;
        EXPECT_THROW(client.connect("127.0.0.1", server.port(), empty, "root", "pw"), CIMClientTLSException);
    }
    {
        // The certificate names 127.0.0.1 only.
        TrustStoreVariable trust(testCertificate("cimserver").certificateFile);
        CIMClient client;
        try
        {
            client.connect("localhost", server.port(), empty, "root", "pw");
            ADD_FAILURE() << "a certificate for 127.0.0.1 was taken for localhost";
        }
        catch (const CIMClientTLSException& e)
        {
            const std::string message(e.getMessage().getCString());
            EXPECT_NE(message.find("localhost" + where), std::string::npos) << message;
        }
        EXPECT_TRUE(server.requests().empty());
        client.connect("127.0.0.1", server.port(), empty, "", "");
        EXPECT_EQ(client.enumerateInstances(kNamespace, "MLNX_PCIDevice").size(), 2u);
    }
}

// A peer that accepts the connection and never answers the handshake fails
// connect() within the client's time-out, as a TLS failure.
TEST_F(TlsConnection, SilentPeerFailsTheHandshakeWithinTheTimeout)
{
    ReplayServer server({ReplayServer::Reply{ReplayServer::Reply::Kind::Silent, {}}});
    CIMClient client;
    client.setTimeout(300);
    SSLContext context(String(), nullptr);
    try
    {
        client.connect("127.0.0.1", server.port(), context, "", "");
        FAIL() << "connect() succeeded";
    }
    catch (const CIMClientTLSException& e)
    {
        const std::string message(e.getMessage().getCString());
        EXPECT_NE(message.find("no TLS handshake within"), std::string::npos) << message;
    }
}
