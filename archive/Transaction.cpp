/*
 * Begin records whether the begin statement ran. Commit clears that record whatever COMMIT
 * returns. The destructor rolls back only while it is still set.
 */
#include "archive/Transaction.h"

Transaction::Transaction(SqlSession& session, const char* begin) : session_(session), begin_(begin) {}

Transaction::~Transaction()
{
    if (open_)
        session_.RollBack();
}

bool Transaction::Begin(QString& why)
{
    open_ = session_.Execute(begin_, why);
    return open_;
}

bool Transaction::Commit(QString& why)
{
    if (!open_)
        return false;
    const bool committed = session_.Execute("COMMIT", why);
    if (!committed)
        session_.RollBack();
    open_ = false;
    return committed;
}
