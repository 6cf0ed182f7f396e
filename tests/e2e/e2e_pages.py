#!/usr/bin/env python3
"""What CUPS counts for jobs through jobfilter, beside a stock PostScript queue, whatever made them.

One private cupsd runs, for each of CUPS's two PDF renderers (Ghostscript's ps2write, the default,
and poppler's pdftops), three queues: the stock PostScript printer of CUPS's sample driver
(drv:///sample.drv/generic.ppd), the ordinary sample (CP5000) and the decomposition sample (CP7000).
The jobs of the producer table (producers.py: groff, man -t, enscript, a2ps, cairo, a PDF and a text
file, the last two through each renderer), each also 2-up, and a landscape PDF go to the queues at
once; the page log and the job's impressions must be those of the stock queue. A page quota on
each of our queues refuses, for each producer, the job after the one that reached it.

Usage: e2e_pages.py --jobfilter PATH --ppd-dir DIR [unittest arguments]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_cups as e  # noqa: E402
import producers  # noqa: E402

STOCK_MODEL = "drv:///sample.drv/generic.ppd"
OUR_QUEUES = {"cp5000": e.ORDINARY, "cp7000": e.DECOMP}
TWO_UP = ("number-up", "2")
# What the stock queue counts for some of them (a2ps puts two pages on a sheet of its own).
KNOWN_COUNTS = {("groff", ()): 3, ("groff", TWO_UP): 2, ("enscript", ()): 2, ("pdf", ()): 3,
                ("pdf", TWO_UP): 2}


def queue_name(model, renderer):
    return f"{model}-{renderer}"


class PageCountTest(e.CupsTestCase):
    """Each job on the stock queue and on both of ours, with each renderer where one takes part."""

    @classmethod
    def prepare(cls):
        cls.docs, cls.left_out = producers.make(cls.tmp.name, e.FIXTURE)
        for renderer, options in producers.RENDERERS.items():
            cls.server.add_queue(queue_name("stock", renderer), None, model=STOCK_MODEL, options=options)
            for queue, ppd in OUR_QUEUES.items():
                cls.server.add_queue(queue_name(queue, renderer), os.path.join(e.PPD_DIR, ppd),
                                     options=options)
        # (document, renderer, lp option) of each job
        cls.jobs = []
        for name, (_, renders) in cls.docs.items():
            for renderer in producers.RENDERERS if renders else ("gs",):
                cls.jobs += [(name, renderer, ()), (name, renderer, TWO_UP)]
                if name == "pdf":
                    cls.jobs.append((name, renderer, ("orientation-requested", "4")))
        cls.ids = {}
        for name, renderer, option in cls.jobs:
            for queue in ("stock",) + tuple(OUR_QUEUES):
                q = queue_name(queue, renderer)
                options = (option,) if option else ()
                cls.ids[q, name, option] = cls.server.submit(q, cls.docs[name][0], options, name, "alice")

    def counts(self, queue, name, option):
        """(page_log total, job-impressions-completed) of a finished job."""
        job = self.ids[queue, name, option]
        attrs = self.finished(job)
        return self.server.wait_page_log_total(job), int(attrs.get("job-impressions-completed", "-1"))

    def test_counts_equal_the_stock_queues(self):
        for name, renderer, option in self.jobs:
            stock = self.counts(queue_name("stock", renderer), name, option)
            with self.subTest(job=name, renderer=renderer, option=option):
                self.assertGreater(stock[0], 0, "the stock queue counted nothing")
                self.assertEqual(stock[0], stock[1])
                for queue in OUR_QUEUES:
                    self.assertEqual(self.counts(queue_name(queue, renderer), name, option), stock, queue)

    def test_stock_counts_are_the_documents_pages(self):
        for (name, option), pages in KNOWN_COUNTS.items():
            with self.subTest(job=name, option=option):
                self.assertEqual(self.counts(queue_name("stock", "gs"), name, option), (pages, pages))

    def test_every_producer_took_part(self):
        for name, why in sorted(self.left_out.items()):
            if name != "libreoffice":
                self.fail(f"{name} left out: {why}")
        self.assertIn("groff", self.docs)

    def test_libreoffice(self):
        self.skipTest(self.left_out["libreoffice"])


class PageQuotaTest(e.CupsTestCase):
    """A page quota of 2 on each of our queues: for each producer (a user of its own), the job that
    reached it prints, the next one is refused."""

    PRODUCERS = ("groff", "man", "enscript", "pdf", "text")

    def test_job_after_the_quota_is_refused(self):
        docs, _ = producers.make(self.tmp.name, e.FIXTURE)
        firsts = {}
        for queue, ppd in OUR_QUEUES.items():
            self.server.add_queue(queue, os.path.join(e.PPD_DIR, ppd),
                                  options=("job-page-limit=2", "job-quota-period=86400"))
            for name in self.PRODUCERS:
                if name in docs:
                    user = name + "-user"
                    firsts[queue, name] = self.server.submit(queue, docs[name][0], (), "first", user)
        for (queue, name), job in firsts.items():
            with self.subTest(queue=queue, producer=name):
                attrs = self.finished(job)
                self.assertGreaterEqual(int(attrs.get("job-impressions-completed", "0")), 2)
                self.server.wait_page_log_total(job)
                with self.assertRaises(RuntimeError) as refused:
                    self.server.submit(queue, docs[name][0], (), "second", name + "-user")
                self.assertIn("quota", str(refused.exception).lower())


if __name__ == "__main__":
    e.main()
