/* Reads the records of an element stream (stream_record.c) one by one. */
#ifndef WEBSHOP_BENCH_STREAM_H
#define WEBSHOP_BENCH_STREAM_H

#include <stdio.h>
#include <stdlib.h>

struct StreamRecord {
  char kind;
  char* name;
  size_t name_cap;
  char* value;
  size_t value_len, value_cap;
};

/* 1 with the next record in rec, 0 at the end, -1 for a damaged stream. */
static int StreamNext(FILE* in, struct StreamRecord* rec) {
  int c = getc_unlocked(in);
  if (c == EOF) return 0;
  rec->kind = (char)c;
  size_t n = 0;
  while ((c = getc_unlocked(in)) != '\t') {
    if (c == EOF) return -1;
    if (n + 1 >= rec->name_cap) {
      rec->name_cap = rec->name_cap ? rec->name_cap * 2 : 64;
      rec->name = (char*)realloc(rec->name, rec->name_cap);
    }
    rec->name[n++] = (char)c;
  }
  if (!rec->name) return -1;
  rec->name[n] = '\0';
  size_t len = 0;
  while ((c = getc_unlocked(in)) != ':') {
    if (c < '0' || c > '9') return -1;
    len = len * 10 + (size_t)(c - '0');
  }
  if (len + 1 > rec->value_cap) {
    rec->value_cap = (len + 1) * 2;
    rec->value = (char*)realloc(rec->value, rec->value_cap);
  }
  if (len && fread(rec->value, 1, len, in) != len) return -1;
  rec->value[len] = '\0';
  rec->value_len = len;
  return getc_unlocked(in) == '\n' ? 1 : -1;
}

#endif
