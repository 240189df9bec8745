#pragma once

// What the settings object needs from the internal HTTP server: its default port and the CGI
// runner's time-out. The server registers itself with TConfiguration::SetHttpServerControl; until
// then the settings object keeps both values itself.
class IHttpServerControl
{
public:
    virtual ~IHttpServerControl() = default;

    virtual int DefaultPort() const = 0;
    // Changes the default port and restarts the server into the state (running or stopped) it had.
    // The settings object calls it only when the port really changes.
    virtual void SetDefaultPort(int port) = 0;

    virtual int CgiTimeOutMs() const = 0;
    virtual void SetCgiTimeOutMs(int milliseconds) = 0;
};
