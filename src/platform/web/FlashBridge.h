#pragma once
// The object the Ruffle page talks to over the web channel: the movie's FSCommand calls and its
// state (loaded, playing).

#include <QObject>
#include <QString>

#include <functional>

namespace qlx {

class CFlashBridge : public QObject {
    Q_OBJECT
public:
    std::function<void(const QString& command, const QString& arguments)> fsCommand;
    std::function<void(bool loaded, bool playing)> state;

public slots:
    void movieCommand(const QString& command, const QString& arguments)
    {
        if (fsCommand)
            fsCommand(command, arguments);
    }
    void movieState(bool loaded, bool playing)
    {
        if (state)
            state(loaded, playing);
    }
};

} // namespace qlx
