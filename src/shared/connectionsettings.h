#pragma once

#include <QString>

namespace tovak {

// This computer's connection and FTP settings as the settings store keeps them, with the
// passwords scrambled there and plain in memory. The values are process-wide: every
// instance sees the same ones.
class ConnectionSettings {
public:
    static inline QString DB_IP_Loc;
    static inline QString DB_Name_Loc;
    static inline QString DB_User_Loc;
    static inline QString DB_Pwd_Loc;   // plain in memory, scrambled in the store
    static inline QString DB_Port_Loc;  // never stored, read or used
    static inline QString FTP_Server;
    static inline QString FTP_User;
    static inline QString FTP_Pass;  // plain in memory, scrambled in the store

    void LoadDatabaseReg();
    // False when the store could not be written.
    bool SaveReg();
};

}  // namespace tovak
