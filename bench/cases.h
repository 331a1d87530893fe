#pragma once

#include <QtGlobal>

// The benchmark cases, registered by bench_main.cpp for the sizes asked for.
void registerScan(qint64 articles, int lines);
// With the shop extensions: an N* scan beside a plain one, 挂单 and 取单 of a sale.
void registerCounter(qint64 articles, int lines);
void registerSettle(qint64 articles, int lines);
void registerSearch(qint64 articles);
void registerStartUp(qint64 articles);
// The journal's settlement cost at 50 lines, and corvane-sales day over this many days.
void registerJournal(int days);
// The return window opening on a sale of 50 lines in a journal of this many days, and a
// return's database work beside a sale's.
void registerReturns(int days);
void registerMemory(qint64 smallArticles, qint64 largeArticles, int scans);
void registerGoodsImport(qint64 rows);
void registerGoodsExport(qint64 rows);
void registerGoodsMemory(qint64 smallRows, qint64 largeRows);
void registerEscPos(int lines);
void registerServer(qint64 articles, int lines, int tills, int sales, qint64 dumpArticles);
void registerBackup(qint64 articles);
void registerScanDuringBackup(qint64 articles, int lines);
// The shipped till under a virtual X server, typed into with XTest and watched with XDamage;
// built where Xlib, XTest and XDamage are installed.
void registerEndToEnd(qint64 articles);
