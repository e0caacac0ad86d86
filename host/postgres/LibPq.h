// libpq, loaded when the first PostgreSQL connection is made rather than at every start of the
// program (a suite on SQLite never needs it, and its libraries cost every start). The functions
// keep their libpq names:
//
//   const auto& pq = postgres::LibPq();   // raises host::Error when the library cannot be loaded
//   PGconn* c = pq.PQconnectdbParams(keys, values, 1);
//
// A function not listed below is added to VELA_LIBPQ_FUNCTIONS; nothing else changes.
#pragma once

#include <libpq-fe.h>

namespace vela::host::postgres {

#define VELA_LIBPQ_FUNCTIONS(X) \
  X(PQconnectdbParams)          \
  X(PQconninfoParse)            \
  X(PQconninfoFree)             \
  X(PQstatus)                   \
  X(PQerrorMessage)             \
  X(PQfinish)                   \
  X(PQreset)                    \
  X(PQexec)                     \
  X(PQexecParams)               \
  X(PQprepare)                  \
  X(PQexecPrepared)             \
  X(PQdescribePrepared)         \
  X(PQresultStatus)             \
  X(PQresultErrorMessage)       \
  X(PQresultErrorField)         \
  X(PQclear)                    \
  X(PQntuples)                  \
  X(PQnfields)                  \
  X(PQnparams)                  \
  X(PQgetvalue)                 \
  X(PQgetlength)                \
  X(PQgetisnull)                \
  X(PQftype)                    \
  X(PQfname)                    \
  X(PQcmdTuples)                \
  X(PQcmdStatus)                \
  X(PQsetNoticeProcessor)       \
  X(PQtransactionStatus)        \
  X(PQbackendPID)               \
  X(PQfreemem)

struct LibPqApi {
#define VELA_LIBPQ_MEMBER(name) decltype(&::name) name = nullptr;
  VELA_LIBPQ_FUNCTIONS(VELA_LIBPQ_MEMBER)
#undef VELA_LIBPQ_MEMBER
};

// The loaded library; raises host::Error naming the loader's reason when it cannot be loaded.
const LibPqApi& LibPq();

}  // namespace vela::host::postgres
