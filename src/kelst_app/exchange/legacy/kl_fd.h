#pragma once
// The earlier data-exchange window ("データ授受") for peers on earlier editions: the
// same municipalities, kinds, all/own data, place and mail bundle as the current
// exchange window, in the previous comma layout only, with the record form "H27" or
// "H24" of the site records and memo prices. Reading a site-record file sets the
// form to the file's. Its settings live under the section kl_fd.

#include "exchange/kl_fd_2027.h"

class kl_fd : public kl_fd_2027 {
    Q_OBJECT
public:
    explicit kl_fd(QWidget* parent = nullptr);

    // Loads the window into the main frame and fills it.
    static kl_fd* Open();

    // Brings the ticked municipalities' old files to the current fields: kind 1 the
    // site-record files (the six fields from 標準比準高低差№ on), kind 2 the
    // correction-rate files (変動率E); each row's tick is cleared, and one closing
    // message follows. Any other kind does nothing. No control of the window
    // starts it.
    void ConvertOldDatabases(int kind);
};
