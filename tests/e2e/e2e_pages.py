#!/usr/bin/env python3
"""What CUPS counts for jobs through jobfilter, beside a stock PostScript queue.

One private cupsd runs three queues set up as the README says: the stock PostScript printer of
CUPS's sample driver (drv:///sample.drv/generic.ppd), the ordinary sample (CP5000) and the
decomposition sample (CP7000), each with poppler's renderer. The same jobs go to all three: a
3-page PostScript job, a 2-page PDF, in portrait and in landscape, a text file, the PDF and the
PostScript job printed 2-up. The page log and the job's impressions must be those of the stock
queue. A page quota on each of our queues refuses the job after the one that reached it.

Usage: e2e_pages.py --jobfilter PATH --ppd-dir DIR [unittest arguments]
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_cups as e  # noqa: E402

STOCK_MODEL = "drv:///sample.drv/generic.ppd"
OUR_QUEUES = {"cp5000": e.ORDINARY, "cp7000": e.DECOMP}
TEXT = "Line one of a text job\nline two\n"


class PageCountTest(e.CupsTestCase):
    """Each job on the stock queue and on both of ours, submitted at once."""

    @classmethod
    def prepare(cls):
        pdf = os.path.join(cls.tmp.name, "report.pdf")
        subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-dLastPage=2",
                        "-sOutputFile=" + pdf, e.FIXTURE], check=True, capture_output=True)
        text = os.path.join(cls.tmp.name, "notes.txt")
        with open(text, "w") as f:
            f.write(TEXT)
        # name: (document, lp options)
        cls.jobs = {
            "ps_3_pages": (e.FIXTURE, ()),
            "pdf_2_pages": (pdf, ()),
            "text": (text, ()),
            "pdf_landscape": (pdf, ("orientation-requested", "4")),
            "pdf_2_up": (pdf, ("number-up", "2")),
            "ps_2_up": (e.FIXTURE, ("number-up", "2")),
        }
        cls.server.add_queue("stock", None, model=STOCK_MODEL, options=e.QUEUE_OPTIONS)
        for queue, ppd in OUR_QUEUES.items():
            cls.server.add_queue(queue, os.path.join(e.PPD_DIR, ppd), options=e.QUEUE_OPTIONS)
        cls.ids = {}
        for queue in ("stock",) + tuple(OUR_QUEUES):
            for name, (document, option) in cls.jobs.items():
                options = (option,) if option else ()
                cls.ids[queue, name] = cls.server.submit(queue, document, options, name, "alice")

    def counts(self, queue, name):
        """(page_log total, job-impressions-completed) of a finished job."""
        job = self.ids[queue, name]
        attrs = self.finished(job)
        return self.server.page_log_total(job), int(attrs.get("job-impressions-completed", "-1"))

    def test_counts_equal_the_stock_queues(self):
        for name in self.jobs:
            stock = self.counts("stock", name)
            self.assertGreater(stock[0], 0, f"{name}: the stock queue counted nothing")
            for queue in OUR_QUEUES:
                with self.subTest(job=name, queue=queue):
                    self.assertEqual(self.counts(queue, name), stock)

    def test_postscript_printed_2_up_counts_sheet_sides(self):
        # pstops lays the 3 pages out on 2 sheet sides, each with the page ends of its places.
        self.assertEqual(self.counts("stock", "ps_2_up"), (2, 2))
        for queue in OUR_QUEUES:
            with self.subTest(queue=queue):
                self.assertEqual(self.counts(queue, "ps_2_up"), (2, 2))


class PageQuotaTest(e.CupsTestCase):
    """A page quota of 3 on our queue: the 3-page job prints, the next one is refused."""

    def test_job_after_the_quota_is_refused(self):
        for queue, ppd in OUR_QUEUES.items():
            with self.subTest(queue=queue):
                self.server.add_queue(queue, os.path.join(e.PPD_DIR, ppd),
                                      options=e.QUEUE_OPTIONS
                                      + ("job-page-limit=3", "job-quota-period=86400"))
                job = self.server.submit(queue, e.FIXTURE, (), "first", "alice")
                attrs = self.finished(job)
                self.assertEqual(attrs.get("job-impressions-completed"), str(e.FIXTURE_PAGES))
                with self.assertRaises(RuntimeError) as refused:
                    self.server.submit(queue, e.FIXTURE, (), "second", "alice")
                self.assertIn("quota", str(refused.exception).lower())


if __name__ == "__main__":
    e.main()
